#include "PlaybackFollower.h"

#include "AudioPipeline.h"
#include "ProcessTree.h"

#include "async/Clock.h"

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <utility>

namespace {

// The track goes to the pipeline in buffers of this many frames.
constexpr int batchFrames = 2048;
// Recordings deliver fragments of this size under either server, as the
// microphone does. PipeWire's PulseAudio server makes a recording's fragment
// its latency, and the shortest latency of the graph its period: shorter
// fragments make the whole graph, every player included, run that much more
// often. With each program on a connection of its own, fragments of this
// size reach the mix whole and in time under PipeWire too.
constexpr int fragmentFrames = 2048;
// How late the pace timer may fire before the thread counts as held up, and
// how long it then waits for the loop to read what came meanwhile.
constexpr pa_usec_t lateTimer = 10 * PA_USEC_PER_MSEC;
constexpr pa_usec_t readFirst = 2 * PA_USEC_PER_MSEC;
// How long the recording of a playing stream may deliver nothing, while the
// mix makes up silence for it, before its sink or the server counts as
// stalled.
constexpr double stallSeconds = 3.0;
// How often the recordings are looked at for one that stalled: deliveries
// of the others keep the pace timer from firing.
constexpr pa_usec_t stallWatch = 500 * PA_USEC_PER_MSEC;

double batchSeconds(int rate)
{
    return double(batchFrames) / double(rate);
}

// The mix is looked at when it will have a buffer's worth to let out
// without a delivery: silence at the pace of a recording while nothing is
// delivered, or the samples held for a late stream. While streams deliver
// they move it on themselves, and the time keeps moving away.
pa_usec_t nextPace(double now, double due)
{
    const double wait = std::max(due - now, 0.002);
    return pa_rtclock_now() + pa_usec_t(wait * PA_USEC_PER_SEC);
}

} // namespace

PlaybackFollower::PlaybackFollower(AudioPipeline &pipeline, const Clock &clock,
                                   std::shared_ptr<PulseConnection> connection,
                                   AudioProcessSelection selection, int rate)
    : m_pipeline(pipeline), m_clock(clock), m_connection(std::move(connection)),
      m_selection(std::move(selection)), m_mix(rate, clock.uptime(), double(fragmentFrames) / rate)
{
}

PlaybackFollower::~PlaybackFollower()
{
    stop();
}

void PlaybackFollower::start()
{
    const double now = m_clock.uptime();
    m_paceAt = nextPace(now, dueBatch());
    m_pace
        = pa_context_rttime_new(m_connection->context(), m_paceAt, &PlaybackFollower::paced, this);
    m_watch = pa_context_rttime_new(m_connection->context(), pa_rtclock_now() + stallWatch,
                                    &PlaybackFollower::watched, this);
}

void PlaybackFollower::stop()
{
    m_stopped = true;
    // Stopping a recording that still starts runs its continuation,
    // which may come back here: the recordings leave the map first.
    const std::map<unsigned, Recording> recordings = std::exchange(m_recordings, {});
    for (const auto &[playback, recording] : recordings)
        recording.stream->stop();
    m_spare.clear();
    for (pa_time_event **timer : { &m_pace, &m_watch }) {
        if (*timer)
            pa_threaded_mainloop_get_api(m_connection->mainloop())->time_free(*timer);
        *timer = nullptr;
    }
}

void PlaybackFollower::handle(PulseEvent event)
{
    switch (event.kind) {
    case PulseEvent::Kind::server:
        // A new default sink moves no playback stream: each recording
        // follows the sink its own stream plays on.
        return;
    case PulseEvent::Kind::playbackNew:
    case PulseEvent::Kind::playbackChanged:
        check(event.index);
        return;
    case PulseEvent::Kind::playbackRemoved:
        m_checks.erase(event.index);
        m_refused.erase(event.index);
        close(event.index);
        return;
    }
}

void PlaybackFollower::check(unsigned playback)
{
    if (m_stopped)
        return;
    const std::uint64_t turn = ++m_checkSerial;
    m_checks[playback] = turn;
    m_connection->playbackStream(playback).then(
        [weak = weak_from_this(), playback,
         turn](std::expected<PulsePlaybackInfo, PulseError> info) {
            if (auto self = weak.lock(); self && self->current(playback, turn))
                self->checked(playback, turn, std::move(info));
        });
}

std::vector<unsigned> PlaybackFollower::indexes() const
{
    std::vector<unsigned> indexes;
    for (const auto &[playback, recording] : m_recordings) {
        if (const auto index = recording.stream->index())
            indexes.push_back(*index);
    }
    return indexes;
}

bool PlaybackFollower::current(unsigned playback, std::uint64_t turn) const
{
    const auto found = m_checks.find(playback);
    return !m_stopped && found != m_checks.end() && found->second == turn;
}

void PlaybackFollower::checked(unsigned playback, std::uint64_t turn,
                               std::expected<PulsePlaybackInfo, PulseError> info)
{
    // PipeWire announces a stream before it places it on a sink, and
    // places it with a notice of its own. Until then it plays nowhere and
    // is not recorded: the server fails the connection on a recording of
    // it, or makes it on the default sink, where it is replaced once the
    // stream is placed and the recording a mixer lists as the app's ends.
    if (!info || info->sink == PA_INVALID_INDEX
        || !m_selection.includes(*info, ProcessTree::parentOf)) {
        close(playback);
        return;
    }
    const auto found = m_recordings.find(playback);
    if (found != m_recordings.end() && found->second.sink == info->sink) {
        if (found->second.corked && !info->corked)
            found->second.heard(m_clock.uptime());
        found->second.corked = info->corked;
        return;
    }
    m_connection->sinkInfo(info->sink)
        .then([weak = weak_from_this(), playback, turn, sink = info->sink,
               corked = info->corked](std::expected<PulseDeviceInfo, PulseError> device) {
            auto self = weak.lock();
            if (!self || !self->current(playback, turn))
                return;
            if (!device || device->monitorSource.isEmpty() || device->channels <= 0)
                self->close(playback);
            else
                self->record(playback, sink, corked, *device);
        });
}

void PlaybackFollower::record(unsigned playback, unsigned sink, bool corked,
                              const PulseDeviceInfo &device)
{
    close(playback);
    const std::uint64_t serial = ++m_serial;
    auto connection = spareConnection();
    if (!connection) {
        fail(connection.error());
        return;
    }
    // Not pinned: a pinned recording of a stream that has begun to play
    // gets nothing at all from the server. The server ends the recording
    // with its stream either way.
    auto stream = std::make_unique<PulseRecordStream>(
        *connection,
        PulseRecordStream::Options { .source = device.monitorSource,
                                     .sampleRate = m_mix.sampleRate(),
                                     .channels = device.channels,
                                     .fragmentFrames = fragmentFrames,
                                     .pinned = false,
                                     .playback = playback,
                                     .wholeFragments = false });
    const double now = m_clock.uptime();
    m_recordings[playback]
        = Recording { std::move(stream), *connection, sink, serial, corked, false, now };
    m_mix.add(playback, device.channels, now);
    if ((*connection)->connected()) {
        startRecording(playback, serial);
        return;
    }
    (*connection)
        ->connect()
        .then(
            [weak = weak_from_this(), playback, serial](std::expected<void, PulseError> connected) {
                auto self = weak.lock();
                if (!self || self->m_stopped || !self->isRecording(playback, serial))
                    return;
                if (connected)
                    self->startRecording(playback, serial);
                else
                    self->recordingEnded(playback, serial, connected.error(), false);
            });
}

// Each program is recorded on a connection of its own: PipeWire's
// PulseAudio server holds back the third and later recordings of one
// connection by up to seconds, and delivers those of different
// connections each in time. A connection whose recording ended waits
// for the next one, as a client leaving that server holds up the
// deliveries of the others for a moment.
std::expected<std::shared_ptr<PulseConnection>, PulseError> PlaybackFollower::spareConnection()
{
    while (!m_spare.empty()) {
        std::shared_ptr<PulseConnection> spare = std::move(m_spare.back());
        m_spare.pop_back();
        if (spare->connected())
            return spare;
    }
    return PulseConnection::beside(m_connection, QStringLiteral("Tesrano"));
}

void PlaybackFollower::startRecording(unsigned playback, std::uint64_t serial)
{
    const std::weak_ptr<PlaybackFollower> weak = weak_from_this();
    m_recordings[playback]
        .stream
        ->start(
            [this, playback](std::span<const std::byte> samples) {
                const double now = m_clock.uptime();
                if (const auto found = m_recordings.find(playback); found != m_recordings.end())
                    found->second.heardAt = now;
                m_mix.push(playback,
                           { reinterpret_cast<const float *>(samples.data()),
                             samples.size() / sizeof(float) },
                           now);
                deliver(now, false);
                paceAfterDelivery(now);
            },
            [weak, playback, serial](PulseError error) {
                if (auto self = weak.lock())
                    self->recordingEnded(playback, serial, error, true);
            })
        .then([weak, playback, serial](std::expected<void, PulseError> started) {
            auto self = weak.lock();
            if (!self || self->m_stopped || !self->isRecording(playback, serial))
                return;
            if (started) {
                Recording &running = self->m_recordings[playback];
                running.started = true;
                running.heard(self->m_clock.uptime());
                self->m_refused.erase(playback);
                return;
            }
            if (started.error().code == PA_ERR_NOTSUPPORTED)
                self->fail(started.error());
            else
                self->recordingEnded(playback, serial, started.error(), false);
        });
}

bool PlaybackFollower::isRecording(unsigned playback, std::uint64_t serial) const
{
    const auto found = m_recordings.find(playback);
    return found != m_recordings.end() && found->second.serial == serial;
}

// The server also ends a recording when its stream moves or ends, or
// fails its start; only a recording whose stream still plays where it
// played was ended from outside. The recording is left alone until the
// server answers, as it is still within its own notice now; it hands
// over nothing more, and the mix waits for it no longer.
void PlaybackFollower::recordingEnded(unsigned playback, std::uint64_t serial, PulseError error,
                                      bool ran)
{
    if (m_stopped || !isRecording(playback, serial))
        return;
    m_mix.end(playback);
    const unsigned sink = m_recordings[playback].sink;
    m_connection->playbackStream(playback).then(
        [weak = weak_from_this(), playback, serial, sink, error,
         ran](std::expected<PulsePlaybackInfo, PulseError> info) {
            auto self = weak.lock();
            if (!self || self->m_stopped || !self->isRecording(playback, serial))
                return;
            if (info && info->sink == sink && self->endedFromOutside(playback, error, ran)) {
                self->fail(error);
                return;
            }
            self->close(playback);
            self->check(playback);
        });
}

// A running recording of a stream that plays on was ended from outside
// when it was killed. One that failed to start may have been too: a mixer
// may end a recording as soon as the server lists it, and the server then
// only says it is gone. As the stream may also have been on its way out,
// it is made once more, and failing again it is told, or nothing would
// record the stream and nobody would know.
bool PlaybackFollower::endedFromOutside(unsigned playback, PulseError error, bool ran)
{
    if (ran)
        return error.code == PA_ERR_KILLED;
    return !m_refused.insert(playback).second;
}

// The recording leaves the map before it is stopped, and is destroyed
// only here: stopping one that still starts runs the continuation of its
// start within the stop, and that finds it no longer recording.
void PlaybackFollower::close(unsigned playback)
{
    auto closed = m_recordings.extract(playback);
    if (!closed)
        return;
    m_mix.end(playback);
    closed.mapped().stream->stop();
    if (closed.mapped().connection->connected())
        m_spare.push_back(closed.mapped().connection);
}

// A stream plays, yet its recording has delivered nothing for the stall
// time: its sink stopped (suspended) or the server did, whatever the
// other recordings deliver. Silence while no stream plays is what the
// computer plays.
bool PlaybackFollower::stalled(double now) const
{
    return std::ranges::any_of(m_recordings, [now](const auto &each) {
        return each.second.awaited() && now - each.second.heardAt > stallSeconds;
    });
}

void PlaybackFollower::fail(PulseError error)
{
    stop();
    if (onFailure)
        onFailure(error);
}

// Streams whose deliveries interleave leave the mix a few samples at a
// time; those go out together, as every buffer costs the pipeline a
// wake-up. The pace timer sends what is left.
void PlaybackFollower::deliver(double now, bool paced)
{
    const std::span<const float> mixed = m_mix.mix(now);
    m_outgoing.insert(m_outgoing.end(), mixed.begin(), mixed.end());
    if (m_outgoing.empty() || (!paced && m_outgoing.size() < batchFrames))
        return;
    m_pipeline.submit(std::as_bytes(std::span<const float>(m_outgoing)),
                      { SampleFormat::float32, double(m_mix.sampleRate()), 1 }, Track::system, now);
    m_outgoing.clear();
}

// The loop runs its timers before it reads what the server sent. A timer
// that fires late found this thread held up, and the recordings' samples
// may be waiting unread: it looks again after they were read, or they
// would arrive where the mix went on with silence and be lost.
//
// Deliveries move the mix on themselves and seldom set the timer, so it
// may fire before anything is due: then it is only set for when
// something will be.
void PlaybackFollower::paced(pa_mainloop_api *, pa_time_event *event, const timeval *, void *data)
{
    auto *self = static_cast<PlaybackFollower *>(data);
    const pa_usec_t firedAt = pa_rtclock_now();
    if (!self->m_paceDeferred && firedAt > self->m_paceAt + lateTimer) {
        self->m_paceDeferred = true;
        self->m_paceAt = firedAt + readFirst;
        pa_context_rttime_restart(self->m_connection->context(), event, self->m_paceAt);
        return;
    }
    self->m_paceDeferred = false;
    const double now = self->m_clock.uptime();
    if (self->dueBatch() <= now)
        self->deliver(now, true);
    self->pace(now);
}

void PlaybackFollower::watched(pa_mainloop_api *, pa_time_event *event, const timeval *, void *data)
{
    auto *self = static_cast<PlaybackFollower *>(data);
    if (self->stalled(self->m_clock.uptime())) {
        self->fail(PulseError { PA_ERR_TIMEOUT });
        return;
    }
    pa_context_rttime_restart(self->m_connection->context(), event, pa_rtclock_now() + stallWatch);
}

// When the mix will have what makes up the next buffer to let out.
double PlaybackFollower::dueBatch() const
{
    const auto wanted
        = std::max<std::ptrdiff_t>(batchFrames - std::ptrdiff_t(m_outgoing.size()), 1);
    return m_mix.nextDue(wanted);
}

void PlaybackFollower::pace(double now)
{
    m_paceAt = nextPace(now, dueBatch());
    pa_context_rttime_restart(m_connection->context(), m_pace, m_paceAt);
}

// A delivery sets the timer only where it must: sooner, for samples a
// late stream holds, or later, when it would fire before the next
// delivery and find nothing due. Setting it writes to the loop's wake-up
// pipe, which within a delivery the loop reads on its way back to poll
// anyway; a timer that fires for nothing costs a pass of its own.
void PlaybackFollower::paceAfterDelivery(double now)
{
    if (!m_pace)
        return;
    const pa_usec_t at = nextPace(now, dueBatch());
    const pa_usec_t nextDelivery
        = pa_rtclock_now() + pa_usec_t(batchSeconds(m_mix.sampleRate()) * PA_USEC_PER_SEC);
    if (at < m_paceAt || (m_paceAt < nextDelivery && at > m_paceAt)) {
        m_paceAt = at;
        pa_context_rttime_restart(m_connection->context(), m_pace, m_paceAt);
    }
}

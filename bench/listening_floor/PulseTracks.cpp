/*
 * Connects to the sound server and feeds microphone and playback sound to Conversion from
 * callbacks on PulseAudio's loop thread. start() holds the loop's lock while it looks up the
 * default devices, opens the microphone and asks for the playback streams. Each playback stream
 * passes from playbackArrived() through playbackSinkArrived() to record(); after that
 * playbackReadable() adds its samples to m_mix and letOut() sends off full batches. The recordings
 * and the mix are worked on by the loop's thread while it runs, so they have no lock of their own.
 */
#include "PulseTracks.h"

#include "Conversion.h"

#include <unistd.h>

#include <algorithm>

namespace {

constexpr std::size_t fragmentFrames = 2048;
constexpr std::size_t batchFrames = 2048;

// Hands `take` every piece the stream holds now, as samples and their
// count, or none for a stretch the server had nothing for.
template<typename Take> void readAll(pa_stream *stream, const Take &take)
{
    // A failed size query returns size_t(-1), which passes this test; the peek then fails as well
    // and ends the loop.
    while (pa_stream_readable_size(stream) > 0) {
        const void *bytes = nullptr;
        std::size_t size = 0;
        // With a size of 0 there is nothing to drop. A null pointer with a size is a hole, which
        // must be dropped like data or the stream would not move on.
        if (pa_stream_peek(stream, &bytes, &size) < 0 || size == 0)
            break;
        // The samples are valid only until the drop, so `take` has to use or copy them before it
        // returns.
        take(static_cast<const float *>(bytes), size / sizeof(float));
        pa_stream_drop(stream);
    }
}

// What a playback stream's own sink is asked for, with the stream's index.
struct PlaybackSinkRequest {
    PulseTracks *owner = nullptr;
    std::uint32_t playback = 0;
};

} // namespace

PulseTracks::PulseTracks(Conversion &conversion, qint64 leftOut)
    : m_conversion(conversion), m_leftOut(leftOut)
{
}

PulseTracks::~PulseTracks()
{
    if (!m_loop)
        return;
    // Stopping waits for the loop's thread to end, so the loop's lock must not be held here. The
    // loop itself is freed last because the context was built on its API.
    pa_threaded_mainloop_stop(m_loop);
    for (auto &[playback, recording] : m_recordings)
        pa_stream_unref(recording->stream);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_threaded_mainloop_free(m_loop);
}

QString PulseTracks::start()
{
    m_loop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tesrano listening floor");
    pa_context_set_state_callback(m_context, &PulseTracks::signal, m_loop);
    // Taken before the thread starts, so callbacks can't run until a wait below gives the lock up.
    pa_threaded_mainloop_lock(m_loop);
    pa_threaded_mainloop_start(m_loop);
    pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
    // signal() wakes this wait at each change of state. The state is read again every time, so a
    // failed connection ends the loop just as a ready one does.
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))
           && pa_context_get_state(m_context) != PA_CONTEXT_READY)
        pa_threaded_mainloop_wait(m_loop);
    QString failure;
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        failure = QStringLiteral("no sound server");
    else if (!await(pa_context_get_server_info(m_context, &PulseTracks::serverArrived, this))
             || m_defaultSource.isEmpty() || m_defaultSink.isEmpty())
        failure = QStringLiteral("no default source or sink");
    else if (!await(pa_context_get_source_info_by_name(m_context, qPrintable(m_defaultSource),
                                                       &PulseTracks::sourceArrived, this))
             || !await(pa_context_get_sink_info_by_name(m_context, qPrintable(m_defaultSink),
                                                        &PulseTracks::sinkArrived, this))
             || m_microphoneRate <= 0 || m_mixRate <= 0)
        failure = QStringLiteral("the default source or sink has no sample format");
    // A lookup that finds nothing still counts as done for await(); the empty names and zero rates
    // are what reveal it. The loop and the context are left for the destructor to release.
    if (!failure.isEmpty()) {
        pa_threaded_mainloop_unlock(m_loop);
        return failure;
    }

    pa_stream *microphone = newStream(m_microphoneRate, m_microphoneChannels);
    // Counted in samples, not frames: two channels make 4096 samples, or 16384 bytes.
    m_microphoneFragment = fragmentFrames * std::size_t(m_microphoneChannels);
    // Room for an unfinished fragment plus one more piece shorter than a fragment, so the usual
    // gathering doesn't allocate.
    m_microphone.reserve(2 * m_microphoneFragment);
    // The value -1 leaves a field to the server. The last one, the fragment size in bytes, is the
    // one that shapes a recording.
    const pa_buffer_attr attributes { std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1),
                                      std::uint32_t(-1),
                                      std::uint32_t(m_microphoneFragment * sizeof(float)) };
    pa_stream_set_read_callback(microphone, &PulseTracks::microphoneReadable, this);
    pa_stream_connect_record(microphone, qPrintable(m_defaultSource), &attributes,
                             pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE));

    // Streams that start from now on are told, so none that starts while the
    // list comes is missed.
    pa_context_set_subscribe_callback(m_context, &PulseTracks::serverEvent, this);
    pa_operation_unref(
        pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    // A stream that starts about now may be reported by both the event and the list; the checks of
    // m_recordings keep it from being recorded twice.
    pa_operation_unref(
        pa_context_get_sink_input_info_list(m_context, &PulseTracks::playbackArrived, this));
    pa_threaded_mainloop_unlock(m_loop);
    return {};
}

void PulseTracks::signal(pa_context *, void *loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

// Waits, under the loop's lock, for an operation whose callback signals.
bool PulseTracks::await(pa_operation *operation)
{
    if (!operation)
        return false;
    // The wait gives up the lock so that callbacks can run, and any signal on the loop may end it
    // early, hence the repeated test. A cancelled operation also ends the loop, and gives false.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(m_loop);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
}

void PulseTracks::serverArrived(pa_context *, const pa_server_info *info, void *data)
{
    auto *self = static_cast<PulseTracks *>(data);
    if (info) {
        self->m_defaultSource = QString::fromUtf8(info->default_source_name);
        self->m_defaultSink = QString::fromUtf8(info->default_sink_name);
    }
    pa_threaded_mainloop_signal(self->m_loop, 0);
}

void PulseTracks::sourceArrived(pa_context *, const pa_source_info *info, int last, void *data)
{
    auto *self = static_cast<PulseTracks *>(data);
    // A successful lookup calls this with the source and `last` at 0, then again with `last`
    // positive. An error makes `last` negative, so the nonzero test below wakes start() either
    // way.
    if (info && !last) {
        self->m_microphoneRate = int(info->sample_spec.rate);
        self->m_microphoneChannels = info->sample_spec.channels;
    }
    if (last)
        pa_threaded_mainloop_signal(self->m_loop, 0);
}

void PulseTracks::sinkArrived(pa_context *, const pa_sink_info *info, int last, void *data)
{
    auto *self = static_cast<PulseTracks *>(data);
    if (info && !last)
        self->m_mixRate = int(info->sample_spec.rate);
    if (last)
        pa_threaded_mainloop_signal(self->m_loop, 0);
}

pa_stream *PulseTracks::newStream(int rate, int channels)
{
    // Native-endian floats let the peeked bytes be read in place as float.
    const pa_sample_spec spec { PA_SAMPLE_FLOAT32NE, std::uint32_t(rate), std::uint8_t(channels) };
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
    pa_stream *stream = pa_stream_new_with_proplist(m_context, "Tesrano listening floor", &spec,
                                                    nullptr, properties);
    pa_proplist_free(properties);
    return stream;
}

void PulseTracks::serverEvent(pa_context *context, pa_subscription_event_type_t event,
                              std::uint32_t index, void *self)
{
    if ((event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_NEW)
        pa_operation_unref(
            pa_context_get_sink_input_info(context, index, &PulseTracks::playbackArrived, self));
}

void PulseTracks::playbackArrived(pa_context *context, const pa_sink_input_info *info, int last,
                                  void *data)
{
    auto *self = static_cast<PulseTracks *>(data);
    if (last || !info || self->m_recordings.contains(info->index))
        return;
    const char *process = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    // A stream that names no process gets 0, so it is recorded unless m_leftOut is 0 too.
    const qint64 id = process ? QByteArray(process).toLongLong() : 0;
    if (id == self->m_leftOut || id == getpid())
        return;
    // The sink is looked up for its monitor source and channel count. The request has to outlive
    // this call, so it is on the heap until playbackSinkArrived() gets its closing call.
    pa_operation_unref(
        pa_context_get_sink_info_by_index(context, info->sink, &PulseTracks::playbackSinkArrived,
                                          new PlaybackSinkRequest { self, info->index }));
}

void PulseTracks::playbackSinkArrived(pa_context *, const pa_sink_info *info, int last, void *data)
{
    auto *request = static_cast<PlaybackSinkRequest *>(data);
    // Checked again because two lookups for the same playback can be under way at once.
    if (info && !last && !request->owner->m_recordings.contains(request->playback))
        request->owner->record(request->playback, info->monitor_source_name,
                               info->sample_spec.channels);
    if (last)
        delete request;
}

void PulseTracks::record(std::uint32_t playback, const char *monitor, int channels)
{
    auto recording = std::make_unique<Recording>();
    recording->owner = this;
    recording->playback = playback;
    recording->channels = channels;
    // Every recording is opened at m_mixRate whatever its own sink runs at, so that frames can be
    // added one to one in m_mix.
    recording->stream = newStream(m_mixRate, channels);
    // This narrows the sink's monitor to the one playback stream, and has to be set before the
    // stream is connected.
    if (!recording->stream || pa_stream_set_monitor_stream(recording->stream, playback) < 0) {
        if (recording->stream)
            pa_stream_unref(recording->stream);
        return;
    }
    const pa_buffer_attr attributes {
        std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1),
        std::uint32_t(fragmentFrames * std::size_t(channels) * sizeof(float))
    };
    // The callbacks hold the Recording's address, which stays the same when the unique_ptr moves
    // into the map.
    pa_stream_set_read_callback(recording->stream, &PulseTracks::playbackReadable, recording.get());
    pa_stream_set_state_callback(recording->stream, &PulseTracks::playbackStateChanged,
                                 recording.get());
    pa_stream_connect_record(recording->stream, monitor, &attributes, PA_STREAM_ADJUST_LATENCY);
    m_recordings.emplace(playback, std::move(recording));
}

// The server ends a recording when its stream ends or moves: one that still
// plays is recorded again where it plays now.
void PulseTracks::playbackStateChanged(pa_stream *stream, void *data)
{
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state != PA_STREAM_FAILED && state != PA_STREAM_TERMINATED)
        return;
    auto *recording = static_cast<Recording *>(data);
    // The owner and the index are copied out first, since the erase below frees the recording.
    PulseTracks *self = recording->owner;
    const std::uint32_t playback = recording->playback;
    // The callbacks point at the recording too, so they are taken off before it goes.
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_unref(stream);
    self->m_recordings.erase(playback);
    // If the playback has ended, the answer carries no info and playbackArrived() ignores it.
    pa_operation_unref(pa_context_get_sink_input_info(self->m_context, playback,
                                                      &PulseTracks::playbackArrived, self));
}

void PulseTracks::microphoneReadable(pa_stream *stream, std::size_t, void *data)
{
    auto *self = static_cast<PulseTracks *>(data);
    const auto channels = std::size_t(self->m_microphoneChannels);
    std::vector<float> &gathered = self->m_microphone;
    readAll(stream, [&](const float *samples, std::size_t count) {
        // A hole in the microphone's stream adds nothing, so the samples after it follow straight
        // on those before.
        if (!samples)
            return;
        // A piece that fills a fragment by itself skips the gathering copy, but only when nothing
        // older waits, which would otherwise be overtaken.
        if (gathered.empty() && count >= self->m_microphoneFragment) {
            self->m_conversion.submit(0, samples, count / channels, int(channels),
                                      self->m_microphoneRate, self->now());
            return;
        }
        gathered.insert(gathered.end(), samples, samples + count);
        // With two channels and pieces of 1500 samples, the third brings 4500, past the 4096
        // needed, and all 2250 frames leave together.
        if (gathered.size() < self->m_microphoneFragment)
            return;
        self->m_conversion.submit(0, gathered.data(), gathered.size() / channels, int(channels),
                                  self->m_microphoneRate, self->now());
        gathered.clear();
    });
}

void PulseTracks::playbackReadable(pa_stream *stream, std::size_t, void *data)
{
    auto *recording = static_cast<Recording *>(data);
    const auto channels = std::size_t(recording->channels);
    // A hole is a stretch the server had nothing for: silence.
    readAll(stream, [&](const float *samples, std::size_t count) {
        recording->owner->mixIn(*recording, samples, count / channels);
    });
    recording->owner->letOut();
}

void PulseTracks::mixIn(Recording &recording, const float *samples, std::size_t frames)
{
    // Keeps recording.at from ever passing the end of the mix. At 1000 with 2048 frames to add,
    // the mix grows to 3048 if it was shorter, and the new places start at zero for other
    // recordings to add to.
    if (m_mix.size() < recording.at + frames)
        m_mix.resize(recording.at + frames, 0.0f);
    if (samples) {
        const auto channels = std::size_t(recording.channels);
        const float scale = 1.0f / float(channels);
        float *into = m_mix.data() + recording.at;
        // The channels are averaged but the recordings are summed, so the mix can go beyond 1.0;
        // convert() clamps it in the end.
        for (std::size_t frame = 0; frame < frames; ++frame) {
            float sum = 0;
            for (std::size_t channel = 0; channel < channels; ++channel)
                sum += samples[frame * channels + channel];
            into[frame] += sum * scale;
        }
    }
    // A hole moves the position as well, which keeps later samples in their place.
    recording.at += frames;
}

// A batch leaves once the recording furthest on has covered it; one that
// lags a whole batch behind goes on from the next batch's start.
void PulseTracks::letOut()
{
    // With one recording at 3000 and another at 1500, 2048 frames leave and 952 stay. The first
    // goes on at 952 and the second at 0, so its next samples land in the following batch.
    while (m_mix.size() >= batchFrames) {
        m_conversion.submit(1, m_mix.data(), batchFrames, 1, m_mixRate, now());
        m_mix.erase(m_mix.begin(), m_mix.begin() + std::ptrdiff_t(batchFrames));
        for (auto &[playback, recording] : m_recordings)
            recording->at = recording->at > batchFrames ? recording->at - batchFrames : 0;
    }
}

double PulseTracks::now() const
{
    // Seconds since this object was made, on a clock that doesn't jump. Callers read it when they
    // submit, so it marks the hand-over and not the moment of capture.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_origin).count();
}

#include "PlaybackMix.h"

#include "ChannelAverage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// How much later than it follows on a recording's timing may place its next
// samples before the stretch between is taken as silence: less is carried on
// sample by sample. Placed later than its timing, a recording only holds the
// track back, and is carried on up to the mix's wait: the first deliveries,
// or a delivery's jitter, never cut into the sound.
constexpr double gapTolerance = 0.02;
// How much slower than this machine's clock a sound card's clock may run.
constexpr double clockDrift = 200e-6;
// How long after it began a recording may hand over its first samples, all
// that it recorded since: PipeWire takes up to a third of a second.
constexpr double startSeconds = 0.5;

} // namespace

PlaybackMix::PlaybackMix(int sampleRate, double now, double deliveryPeriod)
    : m_rate(sampleRate), m_start(now),
      m_wait(std::llround((deliveryPeriod + waitSeconds) * sampleRate))
{
}

double PlaybackMix::placeOf(double time) const
{
    return (time - m_start) * m_rate;
}

bool PlaybackMix::starting() const
{
    return std::ranges::any_of(m_streams, [](const auto &each) { return each.second.starting(); });
}

std::int64_t PlaybackMix::lag() const
{
    return m_wait + (starting() ? std::llround(startSeconds * m_rate) : 0);
}

std::int64_t PlaybackMix::clockDue(double now) const
{
    return std::int64_t(std::floor(placeOf(now))) - lag();
}

void PlaybackMix::add(unsigned stream, int channels, double now)
{
    Stream &joined = m_streams[stream];
    joined.channels = std::max(channels, 1);
    joined.ended = false;
    // A new recording counts its frames from nought, from when it began.
    joined.placed = false;
    joined.recorded = 0;
    joined.opened = placeOf(now);
    joined.silence = 0;
}

void PlaybackMix::push(unsigned stream, std::span<const float> interleaved, double now)
{
    const auto found = m_streams.find(stream);
    if (found == m_streams.end() || found->second.ended)
        return;
    Stream &each = found->second;
    const std::size_t frames = interleaved.size() / std::size_t(each.channels);
    if (frames == 0)
        return;
    const auto count = std::int64_t(frames);

    // Where the recording's first frame belongs by this delivery: as early
    // as its frames can have been recorded, and never before the recording
    // began (a sink that renders ahead hands samples over before their time).
    const double estimate = std::max(placeOf(now) - double(each.recorded + count), each.opened);
    if (!each.placed || estimate > each.origin + double(m_wait))
        // The first delivery, or the first after the recording paused or the
        // server held it up: its samples belong where they arrive, until a
        // burst of what was held shows otherwise.
        each.origin = estimate;
    else
        // A late delivery says nothing new; one more prompt than all before
        // moves the origin back. The allowance follows a sound card whose
        // clock runs a little slower than this one.
        each.origin = std::min(each.origin + double(count) * clockDrift, estimate);
    std::int64_t at = std::llround(each.origin) + each.recorded;
    each.recorded += count;
    // A delivery that belongs before where the recording went on was only
    // held up by the server, with the rest of its burst: the silence put in
    // for a pause that was none goes again, so far as it was not mixed.
    if (at < each.end)
        takeBackSilence(each, each.end - at);

    std::size_t skipped = 0;
    if (!each.placed && each.waiting() == 0) {
        each.end = at;
    } else if (at > each.end + std::llround(gapTolerance * m_rate)) {
        // A stretch the recording did not cover: silence in between, held
        // from where nothing was mixed yet.
        const std::int64_t from = std::max(each.end, m_mixed);
        each.silence = std::max<std::int64_t>(at - from, 0);
        each.silenceEnd = at;
        each.samples.resize(each.samples.size() + std::size_t(each.silence), 0.0f);
        each.end = at;
    } else if (at < each.end - m_wait) {
        // Placed later than the mix waits, its samples would hold the track
        // back: what it already holds of this stretch stays, and the rest
        // of the delivery follows on.
        skipped = std::size_t(std::min(each.end - at, count));
    }
    each.placed = true;
    if (skipped == frames)
        return;
    const std::size_t kept = frames - skipped;
    const std::size_t from = each.samples.size();
    each.samples.resize(from + kept);
    averageChannels(reinterpret_cast<const std::byte *>(interleaved.data()
                                                        + skipped * std::size_t(each.channels)),
                    kept, each.channels, each.samples.data() + from);
    each.end += std::int64_t(kept);
}

void PlaybackMix::end(unsigned stream)
{
    const auto found = m_streams.find(stream);
    if (found != m_streams.end())
        found->second.ended = true;
}

// As far as every live stream has delivered, and at least as far as the
// clock less the wait for a late one. A recording that has begun but not
// yet delivered is waited for from where it began, for longer. Without live
// streams what ended streams hold goes out at once.
std::span<const float> PlaybackMix::mix(double now)
{
    std::int64_t covered = std::numeric_limits<std::int64_t>::max();
    std::int64_t held = m_mixed;
    bool anyLive = false;
    for (const auto &[id, each] : m_streams) {
        held = std::max(held, each.end);
        if (each.live()) {
            anyLive = true;
            covered = std::min(covered, each.covered());
        } else if (each.starting()) {
            anyLive = true;
            covered = std::min(covered, std::int64_t(std::ceil(each.opened)));
        }
    }
    const std::int64_t due = std::max({ anyLive ? covered : held, clockDue(now), m_mixed });

    m_out.assign(std::size_t(due - m_mixed), 0.0f);
    for (auto found = m_streams.begin(); found != m_streams.end();) {
        Stream &each = found->second;
        // Samples whose place was mixed without them come too late.
        if (each.front() < m_mixed)
            take(each,
                 std::size_t(
                     std::min<std::int64_t>(m_mixed - each.front(), std::int64_t(each.waiting()))));
        if (each.front() < due && each.waiting() > 0) {
            const auto offset = std::size_t(each.front() - m_mixed);
            const auto used = std::size_t(std::min(due, each.end) - each.front());
            const float *from = each.samples.data() + each.first;
            for (std::size_t i = 0; i < used; ++i)
                m_out[offset + i] += from[i];
            take(each, used);
        }
        if (each.ended && each.waiting() == 0)
            found = m_streams.erase(found);
        else
            ++found;
    }
    m_mixed = due;
    return m_out;
}

double PlaybackMix::nextDue(std::ptrdiff_t frames) const
{
    return m_start + double(m_mixed + std::int64_t(frames) + lag()) / m_rate;
}

void PlaybackMix::takeBackSilence(Stream &stream, std::int64_t count)
{
    const std::int64_t taken = std::min(count, stream.heldSilence());
    if (taken == 0)
        return;
    const auto to
        = std::ptrdiff_t(stream.first) + std::ptrdiff_t(stream.silenceEnd - stream.front());
    stream.samples.erase(stream.samples.begin() + to - std::ptrdiff_t(taken),
                         stream.samples.begin() + to);
    stream.end -= taken;
    stream.silenceEnd -= taken;
    stream.silence -= taken;
}

void PlaybackMix::take(Stream &stream, std::size_t count)
{
    stream.first += count;
    // The space in front is given back once it outweighs what waits, so a
    // steady stream reuses its buffer instead of growing it.
    if (stream.first > 0 && stream.first >= stream.waiting()) {
        std::copy(stream.samples.begin() + std::ptrdiff_t(stream.first), stream.samples.end(),
                  stream.samples.begin());
        stream.samples.resize(stream.waiting());
        stream.first = 0;
    }
}

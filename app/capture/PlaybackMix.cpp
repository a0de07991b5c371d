#include "PlaybackMix.h"

#include "ChannelAverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

PlaybackMix::PlaybackMix(int sampleRate, double now, double deliveryPeriod)
    : m_rate(sampleRate), m_quietSeconds(deliveryPeriod + waitSeconds), m_lastArrival(now),
      m_paceAt(now)
{
}

void PlaybackMix::add(unsigned stream, int channels)
{
    Stream &joined = m_streams[stream];
    joined.channels = std::max(channels, 1);
    joined.ended = false;
    // A new recording's timing has nothing to do with the old one's.
    joined.placed = false;
    joined.arrivals.clear();
}

void PlaybackMix::push(unsigned stream, std::span<const float> interleaved, double now)
{
    const auto found = m_streams.find(stream);
    if (found == m_streams.end() || found->second.ended)
        return;
    Stream &each = found->second;
    if (!each.placed) {
        each.end = std::max(each.end, m_mixed);
        each.placed = true;
    }
    const auto channels = std::size_t(each.channels);
    const std::size_t frames = interleaved.size() / channels;
    if (frames == 0)
        return;
    const std::size_t at = each.samples.size();
    each.samples.resize(at + frames);
    averageChannels(reinterpret_cast<const std::byte *>(interleaved.data()), frames, each.channels,
                    each.samples.data() + at);
    each.end += frames;
    m_lastArrival = std::max(m_lastArrival, now);
    if (each.end <= m_mixed) {
        // All of it belongs where the mix has gone on without it: the stream
        // catches up, and its next samples are in time again.
        take(each, each.waiting());
        each.end = m_mixed;
        return;
    }
    each.arrivals.push_back({ each.end, now });
}

void PlaybackMix::end(unsigned stream)
{
    const auto found = m_streams.find(stream);
    if (found != m_streams.end())
        found->second.ended = true;
}

// How far the mix can go at `now`: as far as every live stream has
// delivered, and at least as far as any stream delivered `waitSeconds` ago.
// Without live streams what ended streams hold goes out at once; with
// nothing delivered for a while the clock sets the pace.
std::uint64_t PlaybackMix::dueEnd(double now)
{
    std::uint64_t covered = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t waited = m_mixed;
    std::uint64_t held = m_mixed;
    bool anyLive = false;
    for (const auto &[id, each] : m_streams) {
        held = std::max(held, each.end);
        if (!each.live())
            continue;
        anyLive = true;
        covered = std::min(covered, each.end);
        for (const Arrival &arrival : each.arrivals) {
            if (arrival.at + waitSeconds > now)
                break;
            waited = std::max(waited, arrival.end);
        }
    }
    std::uint64_t due = anyLive ? std::max(covered, waited) : held;
    if (anyLive && now - m_lastArrival <= m_quietSeconds) {
        // Samples delivered stand for the time they arrived.
        m_paceFrom = std::max(due, m_mixed);
        m_paceAt = m_lastArrival;
    } else {
        const double elapsed = std::max(0.0, now - m_paceAt);
        due = std::max(due, m_paceFrom + std::uint64_t(std::floor(elapsed * m_rate)));
    }
    return std::max(due, m_mixed);
}

std::span<const float> PlaybackMix::mix(double now)
{
    const std::uint64_t due = dueEnd(now);
    m_out.assign(std::size_t(due - m_mixed), 0.0f);
    for (auto found = m_streams.begin(); found != m_streams.end();) {
        Stream &each = found->second;
        // Samples whose place was mixed without them come too late.
        if (each.front() < m_mixed)
            take(each,
                 std::size_t(std::min<std::uint64_t>(m_mixed - each.front(), each.waiting())));
        if (each.front() < due && each.waiting() > 0) {
            const std::size_t offset = std::size_t(each.front() - m_mixed);
            const std::size_t used = std::size_t(std::min(due, each.end) - each.front());
            const float *from = each.samples.data() + each.first;
            for (std::size_t i = 0; i < used; ++i)
                m_out[offset + i] += from[i];
            take(each, used);
        }
        while (!each.arrivals.empty() && each.arrivals.front().end <= due)
            each.arrivals.pop_front();
        if (each.ended && each.waiting() == 0)
            found = m_streams.erase(found);
        else
            ++found;
    }
    m_mixed = due;
    return m_out;
}

std::optional<double> PlaybackMix::nextDue() const
{
    std::optional<double> next;
    bool anyLive = false;
    for (const auto &[id, each] : m_streams) {
        if (!each.live())
            continue;
        anyLive = true;
        if (!each.arrivals.empty()) {
            const double at = each.arrivals.front().at + waitSeconds;
            next = next ? std::min(*next, at) : at;
        }
    }
    if (!anyLive)
        return std::nullopt;
    const double quiet = m_lastArrival + m_quietSeconds;
    return next ? std::min(*next, quiet) : quiet;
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

#include "PlaybackMix.h"

#include <algorithm>
#include <cmath>
#include <limits>

PlaybackMix::PlaybackMix(int sampleRate, double now) : m_rate(sampleRate), m_paceStart(now) { }

void PlaybackMix::add(unsigned stream, int channels)
{
    Stream &joined = m_streams[stream];
    joined.channels = std::max(channels, 1);
    joined.ended = false;
}

void PlaybackMix::push(unsigned stream, std::span<const float> interleaved, double now)
{
    const auto found = m_streams.find(stream);
    if (found == m_streams.end())
        return;
    Stream &each = found->second;
    const auto channels = std::size_t(each.channels);
    const std::size_t frames = interleaved.size() / channels;
    const std::size_t at = each.samples.size();
    each.samples.resize(at + frames);
    const float scale = 1.0f / float(channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (std::size_t channel = 0; channel < channels; ++channel)
            sum += interleaved[frame * channels + channel];
        each.samples[at + frame] = sum * scale;
    }
    each.lastDelivery = now;
    each.delivered = true;
}

void PlaybackMix::end(unsigned stream)
{
    const auto found = m_streams.find(stream);
    if (found != m_streams.end())
        found->second.ended = true;
}

std::span<const float> PlaybackMix::mix(double now)
{
    std::size_t count = std::numeric_limits<std::size_t>::max();
    bool anyDelivering = false;
    for (const auto &[id, each] : m_streams) {
        if (each.ended || !each.delivered || now - each.lastDelivery > stallSeconds)
            continue;
        anyDelivering = true;
        count = std::min(count, each.waiting());
    }
    if (anyDelivering) {
        m_paceStart = now;
        m_pacedSince = 0;
    } else {
        // What quiet streams left is let out at once; the clock fills the
        // rest with silence.
        count = 0;
        for (const auto &[id, each] : m_streams)
            count = std::max(count, each.waiting());
        const auto due = std::size_t(std::max(0.0, std::floor((now - m_paceStart) * m_rate)));
        count = std::max(count, due > m_pacedSince ? due - m_pacedSince : 0);
        m_pacedSince += count;
    }

    m_out.assign(count, 0.0f);
    for (auto found = m_streams.begin(); found != m_streams.end();) {
        Stream &each = found->second;
        const std::size_t used = std::min(count, each.waiting());
        const float *from = each.samples.data() + each.first;
        for (std::size_t i = 0; i < used; ++i)
            m_out[i] += from[i];
        take(each, used);
        const auto lead = std::size_t(longestLeadSeconds * m_rate);
        if (each.waiting() > lead)
            take(each, each.waiting() - lead);
        if (each.ended && each.waiting() == 0)
            found = m_streams.erase(found);
        else
            ++found;
    }
    return m_out;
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

/*
 * Keeps a running byte total beside the frame list, so the size limit is checked without summing.
 * Appending validates, then adds, then evicts from the front; acknowledging and clearing lower the
 * same total.
 */
#include "AudioBuffer.h"

#include <cmath>
#include <limits>

namespace {

// One second of audio: 24,000 samples of two bytes.
constexpr qsizetype maxFrameBytes = 48000;

qint64 byteLimit(double maxSeconds, qint64 sampleRate)
{
    // The default 15 seconds at 24,000 Hz gives 720,000 bytes. Converting an out-of-range double
    // to an integer is undefined, hence the checks before the cast.
    const double bytes = maxSeconds * (double(sampleRate) * 2.0);
    if (std::isnan(bytes))
        return 0;
    // 2^63 is the first double past the signed range.
    constexpr double beyond = 9223372036854775808.0;
    if (bytes >= beyond)
        return std::numeric_limits<qint64>::max();
    if (bytes <= -beyond)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(bytes);
}

bool wellFormed(const AudioFrame &frame)
{
    // An odd size would split a sample, and a timestamp that is not a number would defeat the
    // order and span comparisons.
    return frame.sampleRate == AudioFrame::defaultSampleRate && !frame.pcm.isEmpty()
        && frame.pcm.size() % 2 == 0 && frame.pcm.size() <= maxFrameBytes
        && std::isfinite(frame.timestamp);
}

} // namespace

AudioBuffer::AudioBuffer(double maxSeconds, qint64 sampleRate)
    : m_maxSeconds(maxSeconds), m_maxBytes(byteLimit(maxSeconds, sampleRate))
{
}

std::expected<void, DomainError> AudioBuffer::append(const AudioFrame &frame)
{
    if (!wellFormed(frame))
        return std::unexpected(DomainError::invalidFrame);
    if (!m_frames.isEmpty()) {
        const AudioFrame &newest = m_frames.constLast();
        // Equal timestamps are accepted, equal sequence numbers are not.
        if (newest.sequence >= frame.sequence || newest.timestamp > frame.timestamp)
            return std::unexpected(DomainError::stale);
    }

    m_frames.append(frame);
    m_bytes += frame.pcm.size();
    // Both limits are inclusive; with limits below one frame even the new frame goes.
    while (!m_frames.isEmpty()
           && (m_bytes > m_maxBytes
               || frame.timestamp - m_frames.constFirst().timestamp > m_maxSeconds)) {
        m_bytes -= m_frames.constFirst().pcm.size();
        m_frames.removeFirst();
        ++m_dropped;
    }
    return {};
}

void AudioBuffer::acknowledge(quint64 sequence)
{
    // Released frames do not count as dropped.
    m_frames.removeIf([&](const AudioFrame &frame) {
        if (frame.sequence > sequence)
            return false;
        m_bytes -= frame.pcm.size();
        return true;
    });
}

void AudioBuffer::clear()
{
    // The drop count survives, and with no newest frame left any sequence number is accepted next.
    m_frames = {};
    m_bytes = 0;
}

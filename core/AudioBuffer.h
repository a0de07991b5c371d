#pragma once

#include "AudioFrame.h"
#include "DomainError.h"

#include <QList>

#include <expected>

// A bounded store of recent frames of one ordered stream. It admits only
// well-formed 24 kHz frames that come after the newest one held, drops the
// oldest frames beyond its byte and time limits (counting them), and lets
// the receiver release what it has acknowledged.
class AudioBuffer {
public:
    // Holds at most `maxSeconds` of audio at `sampleRate` (as bytes) and a
    // span of `maxSeconds` between oldest and newest timestamp. A byte limit
    // beyond the 64-bit range is clamped to it; a non-number gives 0.
    explicit AudioBuffer(double maxSeconds = 15, qint64 sampleRate = AudioFrame::defaultSampleRate);

    const QList<AudioFrame> &frames() const { return m_frames; }
    qint64 dropped() const { return m_dropped; }

    // Fails with invalidFrame for a malformed frame and with stale for one that
    // does not come after the newest frame held; a failed append changes nothing.
    [[nodiscard]] std::expected<void, DomainError> append(const AudioFrame &frame);
    // Releases every frame numbered up to and including `sequence`.
    void acknowledge(quint64 sequence);
    void clear();

private:
    QList<AudioFrame> m_frames;
    qint64 m_dropped = 0;
    double m_maxSeconds;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
};

#pragma once

#include "AudioCaptureFailure.h"

#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>

class AudioPipeline;
class Clock;
class PulseConnection;
class PulseRecordStream;

// The microphone: a record stream on the sound server's default source, in
// the source's own rate and channels, whose buffers go to the pipeline as the
// microphone track, stamped with the uptime at which they arrive. It records
// through a connection made by its owner, which the computer's audio shares.
class MicrophoneStream {
public:
    MicrophoneStream(AudioPipeline &pipeline, const Clock &clock,
                     std::shared_ptr<PulseConnection> connection);
    ~MicrophoneStream();
    MicrophoneStream(const MicrophoneStream &) = delete;
    MicrophoneStream &operator=(const MicrophoneStream &) = delete;

    // Fails with `CaptureError::invalidAudio` for a source without rate or
    // channels, with the sound server's error otherwise, and with the
    // cancellation when stop() ran meanwhile.
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>> start();

    // No buffer reaches the pipeline once this returns.
    void stop();

private:
    AudioPipeline &m_pipeline;
    const Clock &m_clock;
    bool m_stopped = false;
    std::shared_ptr<PulseConnection> m_connection;
    std::unique_ptr<PulseRecordStream> m_record;
};

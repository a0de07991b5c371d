#pragma once

#include "AudioCaptureFailure.h"
#include "PulseDeviceInfo.h"
#include "PulseError.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>

class AudioPipeline;
class Clock;
class PulseConnection;
class PulseRecordStream;

// The microphone: a record stream on one source of the sound server, in the
// source's own rate and channels, whose buffers go to the pipeline as the
// microphone track, stamped with the uptime at which they arrive. It records
// through a connection made by its owner, which the computer's audio shares.
//
// The stream stays on the device it started on: when that device goes, the
// server ends the stream instead of moving it to another source, which may
// be the monitor of the speakers, so the track never carries another
// device's sound.
class MicrophoneStream {
public:
    // `source` is the device, as the server described it.
    MicrophoneStream(AudioPipeline &pipeline, const Clock &clock,
                     std::shared_ptr<PulseConnection> connection, PulseDeviceInfo source);
    ~MicrophoneStream();
    MicrophoneStream(const MicrophoneStream &) = delete;
    MicrophoneStream &operator=(const MicrophoneStream &) = delete;

    // Told once, on the sound server's thread, when the started stream
    // fails: the connection was lost, or the server ended the stream (a
    // mixer killed it, or its device went away). It must only hand the news
    // on, and never runs once stop() returns.
    std::function<void(PulseError)> onFailure;

    // Fails with `CaptureError::invalidAudio` for a source without rate or
    // channels, with the sound server's error otherwise ("no such entity"
    // for a device that is gone), and with the cancellation when stop() ran
    // meanwhile.
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>> start();

    // No buffer reaches the pipeline once this returns.
    void stop();

    // The device the stream records.
    const PulseDeviceInfo &source() const { return m_source; }

private:
    AudioPipeline &m_pipeline;
    const Clock &m_clock;
    bool m_stopped = false;
    std::shared_ptr<PulseConnection> m_connection;
    PulseDeviceInfo m_source;
    std::unique_ptr<PulseRecordStream> m_record;
};

#pragma once

#include "AudioCaptureFailure.h"
#include "AudioPipeline.h"
#include "PulseError.h"
#include "capture/ContentFilter.h"

#include "AudioSourceFailure.h"
#include "Track.h"

#include <QObject>
#include <QSet>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class MicrophoneStream;
class PulseConnection;
class SystemAudioStream;

// Starts and stops the two audio sources of a session, the microphone (a
// source of the sound server's own, never a sink's monitor: see
// PulseDevices::microphone) and the computer's audio (the playback of the
// programs the content filter selects, never this app's own), and feeds
// both into its pipeline. Lives on the main thread.
//
// Both tracks record through one connection to the sound server, so one
// thread and one loop serve them; a track that starts after the connection
// was lost makes a new one, and a restart of the other track joins it there.
// The microphone records the device it started on for the whole run; the
// next run prefers it again where the server's default is a monitor.
//
// Each start() begins a new run; work that resumes to find another run, or
// none, is stale and changes nothing. Callers stop() before they start again.
class AudioCaptureService : public QObject {
    Q_OBJECT

public:
    // The clock stamps captured buffers (read on the capture threads) and
    // times the setup check.
    explicit AudioCaptureService(Clock &clock, QObject *parent = nullptr);
    ~AudioCaptureService() override;

    AudioPipeline &pipeline() { return *m_pipeline; }
    const AudioPipeline &pipeline() const { return *m_pipeline; }

    // The desktop has no microphone permission: access counts as granted. A
    // missing device or an unreachable sound server shows when capture
    // starts.
    bool microphoneAuthorized() const { return true; }
    QCoro::Task<bool> requestMicrophoneForSetup();
    QString microphoneState() const;

    // Starts the chosen tracks. The computer's audio needs a filter: a window
    // selects the program that owns it, an application its process, a
    // display every program but this app. With no microphone on the server
    // the start fails with `CaptureError::microphoneDenied`.
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>>
    start(QSet<Track> sources, std::optional<ContentFilter> filter);
    // Ends the run. What was captured up to here, including what the
    // resamplers still hold, is delivered first, unless the pipeline was
    // stopped already.
    QCoro::Task<> stop();

    // Captures both tracks for one second and fails when the computer's
    // audio failed meanwhile.
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>>
    verifySetup(ContentFilter filter);

    // Replaces the computer-audio stream of the current run.
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>>
    restartComputerAudio(ContentFilter filter);

    // Starts the microphone of the current run again, on the device it first
    // recorded; "no such entity" when that device is gone.
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>> restartMicrophone();

    // What people call the device the microphone records now, or, with none
    // recording, the one a start would take now; none when the server offers
    // no microphone.
    [[nodiscard]] QCoro::Task<std::expected<std::optional<QString>, AudioCaptureFailure>>
    microphoneDevice();

    // Told, on the main thread, about each failure of the current
    // computer-audio stream.
    std::function<void(AudioSourceFailure)> onFailure;
    // Told, on the main thread, about each failure of the current microphone
    // stream: "no such entity" when its device went away.
    std::function<void(AudioSourceFailure)> onMicrophoneFailure;

    bool sourceFailed() const { return m_sourceFailed; }
    bool microphoneFailed() const { return m_microphoneFailed; }
    // The sound server's indexes of the computer-audio record streams running
    // now: one per recorded playback stream.
    std::vector<unsigned> computerAudioStreamIndexes() const;

private:
    struct Connected {
        std::shared_ptr<PulseConnection> connection;
    };
    [[nodiscard]] QCoro::Task<std::expected<Connected, AudioCaptureFailure>> connection();
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>>
    startMicrophone(QUuid operation, bool sameDevice);
    QCoro::Task<> microphoneStopped(QUuid generation, PulseError error);
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>>
    startComputerAudio(ContentFilter filter, QUuid operation);
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>>
    failStart(QUuid operation, AudioCaptureFailure failure);
    void report(QUuid operation, QUuid generation, const AudioSourceFailure &failure);

    Clock &m_clock;
    std::unique_ptr<AudioPipeline> m_pipeline;
    std::shared_ptr<PulseConnection> m_connection;
    std::shared_ptr<MicrophoneStream> m_microphone;
    std::shared_ptr<SystemAudioStream> m_stream;
    std::optional<QUuid> m_operation;
    bool m_sourceFailed = false;
    std::optional<QUuid> m_systemGeneration;
    // The device the run's microphone records; empty until it started.
    QString m_microphoneSource;
    // The device the last run's microphone recorded, kept across runs.
    QString m_lastMicrophone;
    std::optional<QUuid> m_microphoneGeneration;
    bool m_microphoneFailed = false;
};

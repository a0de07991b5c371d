#pragma once

#include "AudioCaptureFailure.h"
#include "PulseError.h"

#include "AudioSourceFailure.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

class AudioPipeline;
class Clock;
class PulseConnection;
class PulseRecordStream;

// The computer's audio output: a record stream on the monitor of the sound
// server's default sink, whose buffers go to the pipeline as the system
// track. When the default sink changes (a headset is plugged in), the stream
// moves to the new sink's monitor. Lives on the main thread.
class SystemAudioStream : public QObject {
    Q_OBJECT

public:
    SystemAudioStream(AudioPipeline &pipeline, const Clock &clock);
    ~SystemAudioStream() override;

    // Told once, on the main thread, when the stream stops because of an
    // error: the sound server went away, the stream was killed, or the
    // device is gone.
    std::function<void(AudioSourceFailure)> onFailure;

    // Fails with the sound server's error, among them "no such entity" when
    // the default sink has no monitor; with the cancellation when stop() ran
    // meanwhile.
    QCoro::Task<std::expected<void, AudioCaptureFailure>> start();

    // No buffer reaches the pipeline, and no failure is told, once this
    // returns.
    void stop();

    // The recorded source and the server's index of the stream, while it
    // records.
    QString source() const { return m_source; }
    std::optional<unsigned> index() const;

private:
    QCoro::Task<std::expected<void, PulseError>> record(QString sink);
    QCoro::Task<> followDefaultSink();
    QCoro::Task<> streamFailed(std::uint64_t stream, PulseError error);
    void report(PulseError error);

    AudioPipeline &m_pipeline;
    const Clock &m_clock;
    bool m_stopped = false;
    bool m_failed = false;
    std::shared_ptr<PulseConnection> m_connection;
    std::unique_ptr<PulseRecordStream> m_record;
    // A stream still starting, owned by the coroutine that starts it.
    PulseRecordStream *m_starting = nullptr;
    std::uint64_t m_streamSerial = 0;
    std::uint64_t m_followTurn = 0;
    QString m_sink;
    QString m_source;
};

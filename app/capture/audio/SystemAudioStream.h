#pragma once

#include "AudioCaptureFailure.h"
#include "AudioProcessSelection.h"
#include "PulseError.h"

#include "AudioSourceFailure.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AudioPipeline;
class Clock;
class PlaybackCapture;
class PulseConnection;
class PulseRecordStream;

// The computer's audio output, limited to the selected programs and never
// holding this app's own sound: each of their playback streams is recorded
// on its own and mixed into the system track (PlaybackCapture).
//
// Where the sound server cannot record single playback streams, a selection
// of every program but this app falls back to the whole output: a record
// stream on the monitor of the default sink, which follows the default sink
// to a new device (a headset plugged in). A selection of single programs
// then fails instead of recording everything. It records through a
// connection made by its owner, which the microphone may share, and is the
// only one there to follow the server's notices. Lives on the main thread.
class SystemAudioStream : public QObject {
    Q_OBJECT

public:
    // `wholeOutput` records the default sink's monitor even where single
    // streams could be recorded.
    SystemAudioStream(AudioPipeline &pipeline, const Clock &clock,
                      std::shared_ptr<PulseConnection> connection, AudioProcessSelection selection,
                      bool wholeOutput = false);
    ~SystemAudioStream() override;

    // Told once, on the main thread, when the stream stops because of an
    // error: the sound server went away, the stream was killed, or the
    // device is gone.
    std::function<void(AudioSourceFailure)> onFailure;

    // Fails with the sound server's error, among them "no such entity" when
    // the default sink has no monitor; with `CaptureError::appAudioUnavailable`
    // for single programs on a server that cannot record them; with the
    // cancellation when stop() ran meanwhile.
    [[nodiscard]] QCoro::Task<std::expected<void, AudioCaptureFailure>> start();

    // No buffer reaches the pipeline, and no failure is told, once this
    // returns.
    void stop();

    // The server's indexes of the record streams running now.
    std::vector<unsigned> indexes() const;

private:
    [[nodiscard]] QCoro::Task<std::expected<void, PulseError>> recordWholeOutput();
    [[nodiscard]] QCoro::Task<std::expected<void, PulseError>> record(QString sink);
    void playbackFailed(PulseError error);
    QCoro::Task<> fallBack();
    QCoro::Task<> followDefaultSink();
    QCoro::Task<> streamFailed(std::uint64_t stream, PulseError error);
    void report(PulseError error);

    AudioPipeline &m_pipeline;
    const Clock &m_clock;
    AudioProcessSelection m_selection;
    bool m_wholeOutput;
    bool m_stopped = false;
    bool m_failed = false;
    std::shared_ptr<PulseConnection> m_connection;
    std::unique_ptr<PlaybackCapture> m_playback;
    std::unique_ptr<PulseRecordStream> m_record;
    // A stream still starting, owned by the coroutine that starts it.
    PulseRecordStream *m_starting = nullptr;
    std::uint64_t m_streamSerial = 0;
    std::uint64_t m_followTurn = 0;
    QString m_sink;
    QString m_source;
};

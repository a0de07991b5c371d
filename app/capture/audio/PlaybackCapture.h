#pragma once

#include "AudioProcessSelection.h"
#include "PulseError.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

class AudioPipeline;
class Clock;
class PlaybackFollower;
class PulseConnection;

// The computer's audio limited to some programs: every playback stream of a
// selected program is recorded through the monitor of the sink it plays on,
// each on a connection of its own, and the recordings are mixed into the
// system track. Streams that start, move to another sink or end while
// capturing are followed; with none playing the track carries silence.
//
// Made, started and stopped on the main thread. Following the streams,
// recording and mixing all run on the sound server's thread, so a busy main
// thread never delays a new stream's recording.
class PlaybackCapture : public QObject {
    Q_OBJECT

public:
    PlaybackCapture(AudioPipeline &pipeline, const Clock &clock,
                    std::shared_ptr<PulseConnection> connection, AudioProcessSelection selection);
    ~PlaybackCapture() override;

    // Starts the mix and records what plays now; follows the server's notices
    // of playback from then on. Fails with the sound server's error when it
    // cannot be asked what plays.
    [[nodiscard]] QCoro::Task<std::expected<void, PulseError>> start();
    // No buffer reaches the pipeline, and nothing is told, once this returns.
    void stop();

    // Told once, on the main thread, when a recording is ended from outside
    // (a mixer kills it) while its stream still plays where it played, when
    // the server refuses to record a single stream, or, with the timeout
    // error, when the recording of a playing stream delivers nothing for
    // three seconds, whatever the others deliver (its sink or the server
    // stopped).
    std::function<void(PulseError)> onFailure;

    // The server's indexes of the recordings running now.
    std::vector<unsigned> recordingIndexes() const;

private:
    void failed(PulseError error);

    AudioPipeline &m_pipeline;
    const Clock &m_clock;
    std::shared_ptr<PulseConnection> m_connection;
    AudioProcessSelection m_selection;
    std::shared_ptr<PlaybackFollower> m_follower;
    bool m_stopped = false;
};

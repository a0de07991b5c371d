#pragma once

#include "AudioProcessSelection.h"
#include "PlaybackMix.h"
#include "PulseConnection.h"
#include "PulseError.h"
#include "PulseRecordStream.h"

#include <pulse/mainloop-api.h>
#include <pulse/sample.h>

#include <algorithm>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class AudioPipeline;
class Clock;

// What PlaybackCapture runs on the sound server's thread: it follows the
// server's notices of playback, records each stream of a selected program
// through the monitor of the sink it plays on, and mixes the recordings into
// the system track at a steady pace. Its members are touched on that thread
// or under the server's lock. Replies of the server hold it weakly: once it
// is stopped or gone they change nothing.
class PlaybackFollower : public std::enable_shared_from_this<PlaybackFollower> {
public:
    // The mix runs at `rate`.
    PlaybackFollower(AudioPipeline &pipeline, const Clock &clock,
                     std::shared_ptr<PulseConnection> connection, AudioProcessSelection selection,
                     int rate);
    ~PlaybackFollower();
    PlaybackFollower(const PlaybackFollower &) = delete;
    PlaybackFollower &operator=(const PlaybackFollower &) = delete;

    // Told once, on the server's thread, when a recording was ended from
    // outside, the server refused to record a stream, or a playing stream's
    // recording stalled; the follower has stopped by then.
    std::function<void(PulseError)> onFailure;

    void start();
    void stop();
    void handle(PulseEvent event);
    // Brings the recording of one playback stream in line with where it
    // plays now: opened, moved to another sink's monitor, or closed.
    void check(unsigned playback);
    // The server's indexes of the recordings running now.
    std::vector<unsigned> indexes() const;

private:
    struct Recording {
        std::unique_ptr<PulseRecordStream> stream;
        std::shared_ptr<PulseConnection> connection;
        unsigned sink = 0;
        std::uint64_t serial = 0;
        // A paused stream has nothing to deliver; one still starting neither.
        bool corked = false;
        bool started = false;
        // When it last delivered, or had its wait for a delivery begin.
        double heardAt = 0;

        bool awaited() const { return started && !corked; }
        // A recording that begins, or a stream that plays again, is given
        // the whole stall time to deliver.
        void heard(double now) { heardAt = std::max(heardAt, now); }
    };

    bool current(unsigned playback, std::uint64_t turn) const;
    void checked(unsigned playback, std::uint64_t turn,
                 std::expected<PulsePlaybackInfo, PulseError> info);
    void record(unsigned playback, unsigned sink, bool corked, const PulseDeviceInfo &device);
    std::expected<std::shared_ptr<PulseConnection>, PulseError> spareConnection();
    void startRecording(unsigned playback, std::uint64_t serial);
    bool isRecording(unsigned playback, std::uint64_t serial) const;
    void recordingEnded(unsigned playback, std::uint64_t serial, PulseError error, bool ran);
    bool endedFromOutside(unsigned playback, PulseError error, bool ran);
    void close(unsigned playback);
    bool stalled(double now) const;
    void fail(PulseError error);
    void deliver(double now, bool paced);
    static void paced(pa_mainloop_api *, pa_time_event *event, const timeval *, void *data);
    static void watched(pa_mainloop_api *, pa_time_event *event, const timeval *, void *data);
    double dueBatch() const;
    void pace(double now);
    void paceAfterDelivery(double now);

    AudioPipeline &m_pipeline;
    const Clock &m_clock;
    std::shared_ptr<PulseConnection> m_connection;
    AudioProcessSelection m_selection;
    PlaybackMix m_mix;
    std::vector<float> m_outgoing;
    pa_time_event *m_pace = nullptr;
    pa_time_event *m_watch = nullptr;
    pa_usec_t m_paceAt = 0;
    bool m_paceDeferred = false;
    bool m_stopped = false;
    std::map<unsigned, Recording> m_recordings;
    std::vector<std::shared_ptr<PulseConnection>> m_spare;
    // Streams whose recording failed to start while they played on.
    std::set<unsigned> m_refused;
    // The latest check of each followed stream; an older one gives way.
    std::map<unsigned, std::uint64_t> m_checks;
    std::uint64_t m_checkSerial = 0;
    std::uint64_t m_serial = 0;
};

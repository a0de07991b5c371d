#pragma once

#include "AudioFrameStream.h"
#include "PcmFormat.h"

#include "Track.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

class AudioConverter;

// Where the capture threads meet the rest of the app: captured buffers of any
// PCM format become 24 kHz mono 16-bit frames, numbered per track, converted
// on one worker thread and published on `events()`.
//
// Every start() and stop() begins a new epoch; work admitted in an earlier
// epoch is dropped before conversion or before delivery, so once stop() has
// returned no frame arrives. Sequence numbers count on across sessions and
// are used only by delivered frames and by buffers refused while running:
// each refused buffer leaves a gap of one number at its place in the track,
// so the consumer and the backend can see that audio went missing.
//
// While buffers keep coming, the worker is woken by the buffer that makes
// `batchBuffers` wait, and converts and announces all that came meanwhile: a
// wake-up of a thread costs far more than converting a buffer, and with both
// tracks running a buffer waits only for the other track's next one, not for
// a timer. A timer catches a track that runs alone or went quiet: no buffer
// waits longer than `batchSeconds` after the worker's previous wake. A first
// buffer after a pause is converted at once. All operations may be called
// from any thread; the stream belongs to the thread that made the pipeline.
class AudioPipeline {
public:
    static constexpr int maxPending = 8;
    // One buffer of each track: the two arrive about as often, so with both
    // running the worker wakes about once per captured fragment.
    static constexpr int batchBuffers = 2;
    static constexpr double batchSeconds = 0.06;

    AudioPipeline();
    ~AudioPipeline();
    AudioPipeline(const AudioPipeline &) = delete;
    AudioPipeline &operator=(const AudioPipeline &) = delete;

    AudioFrameStream &events() { return m_events; }

    void start();
    void stop();

    // Offers one captured buffer of interleaved samples. Returns at once,
    // having copied the samples or refused them: when stopped, or when
    // `maxPending` buffers already wait for conversion.
    void submit(std::span<const std::byte> samples, const PcmFormat &format, Track track,
                double timestamp);

    // Delivers what was admitted so far and then what the resamplers still
    // hold, so that the end of a recording is not lost; returns when it is
    // all on the stream. Call it before stop() when capture ends.
    void flush();

    // Buffers admitted whose conversion has not finished yet.
    int pending();

    // Buffers refused because conversion fell behind, since the pipeline was
    // made. Buffers offered while stopped are not counted.
    std::uint64_t refused() const;

private:
    // One admitted buffer. The slots are reused, so a steady capture
    // allocates no memory per buffer.
    struct Work {
        std::uint64_t epoch = 0;
        Track track = Track::microphone;
        PcmFormat format;
        std::vector<std::byte> samples;
        double timestamp = 0;
        // Buffers of the track refused just before this one.
        std::uint64_t refusedBefore = 0;
    };
    struct TrackConverter {
        std::uint64_t epoch = 0;
        std::unique_ptr<AudioConverter> converter;
        double lastTimestamp = 0;
    };

    void run();
    void convert(const Work &work);
    void flushConverters(std::uint64_t epoch);
    AudioConverter *converterFor(const Work &work);
    void deliver(std::uint64_t epoch, Track track, double timestamp, QByteArray pcm);
    // Under m_lock: leaves the gaps of refusals no admitted buffer carries.
    void skipRefused();

    AudioFrameStream m_events;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_enabled = false;
    bool m_closing = false;
    std::uint64_t m_epoch = 0;
    std::map<Track, std::uint64_t> m_sequence;
    std::map<Track, std::uint64_t> m_refusedSinceAdmission;
    std::uint64_t m_refused = 0;
    std::array<Work, maxPending> m_work;
    std::size_t m_first = 0;
    int m_pending = 0;
    // The worker waits for a first buffer, with no time set to look again.
    bool m_idle = false;
    std::uint64_t m_flushesAsked = 0;
    std::uint64_t m_flushesDone = 0;
    std::uint64_t m_flushEpoch = 0;
    std::condition_variable m_flushed;

    // Used on the worker thread only.
    std::map<Track, TrackConverter> m_converters;

    // Last, so the worker ends before anything it uses goes away.
    std::thread m_worker;
};

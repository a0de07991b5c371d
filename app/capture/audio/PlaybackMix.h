#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

// Mixes the recordings of several playback streams, each in its own channel
// count at one common rate, into one mono signal at that rate.
//
// The mix's timeline is the clock's: a place on it is a moment, counted in
// samples. Each recording's samples are placed by its own sample clock (how
// many frames it has delivered since it began) from where its first frame
// belongs, which its most prompt delivery tells: a delivery can come late,
// never before its samples were recorded. So however the server spaces the
// deliveries of different recordings, each program's sound lands where it
// played, and a stream that starts later is placed where it started, never at
// the end of what was mixed.
//
// The mix lets samples out as soon as every live recording has covered them,
// and waits at most a delivery period and `waitSeconds` for one that is late
// (longer for one that has begun but not yet delivered);
// whatever arrives for a stretch already let out is dropped, so nothing is
// mixed twice and the track carries exactly as much audio as time passes.
// A recording that delivers nothing for longer is placed anew where it
// goes on, as after a pause; the silence put in between waits like a late
// stream, and a burst of what the server only held back takes it back.
// With nothing delivered it carries silence at the clock's pace. Not
// thread-safe: one thread (the sound server's) drives it.
class PlaybackMix {
public:
    // A sound server on a busy machine hands a recording's samples over up
    // to a quarter of a second late, and what comes after the wait is lost;
    // the wait costs nothing while every recording is on time.
    static constexpr double waitSeconds = 0.3;

    // `deliveryPeriod` is how often the server delivers a stream's samples.
    PlaybackMix(int sampleRate, double now, double deliveryPeriod);

    int sampleRate() const { return m_rate; }

    // A recording begins at `now`, with the channel count it records; a
    // stream that rejoins after a move keeps what it still holds.
    void add(unsigned stream, int channels, double now);
    // Interleaved samples of a stream's recording, arrived at `now`.
    void push(unsigned stream, std::span<const float> interleaved, double now);
    // A stream ends; what it holds is still mixed, in its place.
    void end(unsigned stream);

    // The mono samples that are due at `now`; valid until the next call.
    std::span<const float> mix(double now);
    // When mix() will have `frames` more samples to let out without a
    // delivery: silence while nothing is delivered, or the samples that wait
    // for a late stream.
    double nextDue(std::ptrdiff_t frames) const;

    std::size_t streams() const { return m_streams.size(); }

private:
    struct Stream {
        int channels = 1;
        std::vector<float> samples;
        std::size_t first = 0;
        // The place just after the newest sample.
        std::int64_t end = 0;
        // Frames the recording has delivered: its own sample clock.
        std::int64_t recorded = 0;
        // Where the recording began, and where its first frame belongs.
        double opened = 0;
        double origin = 0;
        bool placed = false;
        bool ended = false;
        // The silence put in where the recording seemed to pause, up to the
        // place just after it, while it is still held.
        std::int64_t silenceEnd = 0;
        std::int64_t silence = 0;

        std::size_t waiting() const { return samples.size() - first; }
        std::int64_t front() const { return end - std::int64_t(waiting()); }
        // The silence not yet mixed, which a delivery may still take back.
        std::int64_t heldSilence() const
        {
            return std::max<std::int64_t>(std::min(silence, silenceEnd - front()), 0);
        }
        // How far the recording has surely covered: a silence stands for
        // sound only once the mix's wait for it is over.
        std::int64_t covered() const
        {
            const std::int64_t held = heldSilence();
            return held > 0 ? silenceEnd - held : end;
        }
        bool live() const { return placed && !ended; }
        bool starting() const { return !placed && !ended; }
    };

    double placeOf(double time) const;
    bool starting() const;
    std::int64_t lag() const;
    std::int64_t clockDue(double now) const;
    void take(Stream &stream, std::size_t count);
    void takeBackSilence(Stream &stream, std::int64_t count);

    int m_rate;
    double m_start;
    // How far behind the clock the mix may fall waiting for a late stream.
    std::int64_t m_wait;
    std::map<unsigned, Stream> m_streams;
    std::vector<float> m_out;
    // Samples mixed so far: the place of the next one.
    std::int64_t m_mixed = 0;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <vector>

// Mixes the recordings of several playback streams, each in its own channel
// count at one common rate, into one mono signal at that rate.
//
// Every stream has a place on the mix's timeline, set by its first delivery
// and continued sample by sample, so streams of one sink, which the server
// delivers together, line up exactly and nothing is dropped or doubled. What
// one stream delivered waits at most `waitSeconds` for the others to cover
// the same stretch; a stream that comes later than that (an ended, moving or
// starved one) loses the part that was already mixed without it. With no
// delivery for a period and that wait, the mix carries silence at the pace
// of the clock, and late samples of that stretch are dropped, so the track
// keeps to real time. Not thread-safe: one thread (the sound server's)
// drives it.
class PlaybackMix {
public:
    static constexpr double waitSeconds = 0.06;

    // `deliveryPeriod` is how often the server delivers a stream's samples.
    PlaybackMix(int sampleRate, double now, double deliveryPeriod);

    int sampleRate() const { return m_rate; }

    // A stream joins, or rejoins after a move, with the channel count of its
    // recording. Its samples take their place from its next delivery on,
    // after what it still holds.
    void add(unsigned stream, int channels);
    // Interleaved samples of a stream's recording, arrived at `now`.
    void push(unsigned stream, std::span<const float> interleaved, double now);
    // A stream ends; what it holds is still mixed, in its place.
    void end(unsigned stream);

    // The mono samples that are due at `now`; valid until the next call.
    std::span<const float> mix(double now);
    // When mix() will next have samples to let out without a delivery.
    std::optional<double> nextDue() const;

    std::size_t streams() const { return m_streams.size(); }

private:
    struct Arrival {
        std::uint64_t end;
        double at;
    };

    struct Stream {
        int channels = 1;
        std::vector<float> samples;
        std::size_t first = 0;
        // The place just after the newest sample on the mix's timeline.
        std::uint64_t end = 0;
        bool placed = false;
        bool ended = false;
        std::deque<Arrival> arrivals;

        std::size_t waiting() const { return samples.size() - first; }
        std::uint64_t front() const { return end - waiting(); }
        bool live() const { return placed && !ended; }
    };

    std::uint64_t dueEnd(double now);
    void take(Stream &stream, std::size_t count);

    int m_rate;
    double m_quietSeconds;
    std::map<unsigned, Stream> m_streams;
    std::vector<float> m_out;
    // Samples mixed so far: the place of the next one.
    std::uint64_t m_mixed = 0;
    double m_lastArrival;
    // Silence is paced from this place and time while nothing is delivered.
    std::uint64_t m_paceFrom = 0;
    double m_paceAt;
};

#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <vector>

// Mixes the recordings of several playback streams, each in its own channel
// count at one common rate, into one mono signal at that rate.
//
// The mix follows the data: it moves on as far as every stream that is
// delivering has delivered, so streams of the same sink line up sample for
// sample and nothing is dropped or doubled. A stream that has been quiet for
// longer than `stallSeconds` (paused, ended, moving to another sink) no
// longer holds the others back; with no stream delivering, the mix carries
// silence at the pace of the clock. Not thread-safe: one thread (the sound
// server's) drives it.
class PlaybackMix {
public:
    static constexpr double stallSeconds = 0.5;
    // A stream that got this far ahead of the others (its sink's clock runs
    // faster) loses its oldest samples.
    static constexpr double longestLeadSeconds = 1.0;

    PlaybackMix(int sampleRate, double now);

    int sampleRate() const { return m_rate; }

    // A stream joins, or rejoins after a move, with the channel count of its
    // recording. Its samples line up with the mix from its first delivery.
    void add(unsigned stream, int channels);
    // Interleaved samples of a stream's recording, arrived at `now`.
    void push(unsigned stream, std::span<const float> interleaved, double now);
    // A stream ends; what it delivered is still mixed.
    void end(unsigned stream);

    // The mono samples that are due at `now`; valid until the next call.
    std::span<const float> mix(double now);

    std::size_t streams() const { return m_streams.size(); }

private:
    struct Stream {
        int channels = 1;
        std::vector<float> samples;
        std::size_t first = 0;
        double lastDelivery = 0;
        bool delivered = false;
        bool ended = false;

        std::size_t waiting() const { return samples.size() - first; }
    };

    void take(Stream &stream, std::size_t count);

    int m_rate;
    std::map<unsigned, Stream> m_streams;
    std::vector<float> m_out;
    // Where silence is paced from while no stream delivers.
    double m_paceStart;
    std::size_t m_pacedSince = 0;
};

// The cost of mixing programs' playback into the computer-audio track: one or
// five streams of 48 kHz stereo, each delivered in 2048-frame fragments at a
// phase of its own, mixed and converted into 24 kHz mono frames. Prints the
// processor time per second of audio for one and for five streams, their
// ratio (goal: at most 3), and the delay the mix adds to a fragment between
// its arrival and its leaving the mix, median and worst, in milliseconds.

#include "capture/audio/AudioPipeline.h"
#include "capture/audio/PlaybackMix.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int rate = 48000;
constexpr std::size_t fragment = 2048;
constexpr double seconds = 600;

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Result {
    double cpuPerAudioSecond = 0;
    std::vector<double> delays;
};

// Feeds the fragments in the order of their (simulated) arrival times and
// mixes after each, as the sound server's thread does; the pipeline
// converts on its worker. Processor time is that of the whole process.
Result mixStreams(int streams)
{
    std::vector<float> samples(fragment * 2);
    for (std::size_t i = 0; i < fragment; ++i)
        samples[2 * i] = samples[2 * i + 1]
            = float(0.1 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / rate));
    const double period = double(fragment) / rate;
    AudioPipeline pipeline;
    pipeline.start();
    PlaybackMix mix(rate, 0, period);
    for (int stream = 0; stream < streams; ++stream)
        mix.add(unsigned(stream), 2, 0);

    struct Arrival {
        double at;
        int stream;
    };
    std::vector<Arrival> arrivals;
    const auto count = std::size_t(seconds / period);
    for (int stream = 0; stream < streams; ++stream) {
        // Streams of one sink arrive together; a second sink's a little
        // later. Spread the phases over a fragment.
        const double phase = period * double(stream) / double(std::max(streams, 1)) * 0.5;
        for (std::size_t i = 0; i < count; ++i)
            arrivals.push_back({ phase + double(i) * period, stream });
    }
    std::ranges::sort(arrivals, {}, &Arrival::at);

    Result result;
    // Per stream: where its samples begin in the mix, and the fragments that
    // have arrived but not yet left, as (last output sample, arrival).
    std::vector<std::optional<std::size_t>> offsets(static_cast<std::size_t>(streams));
    std::vector<std::vector<std::pair<std::size_t, double>>> inMix(
        static_cast<std::size_t>(streams));
    std::vector<std::size_t> arrived(static_cast<std::size_t>(streams));
    std::size_t mixedSamples = 0;
    const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (const Arrival &arrival : arrivals) {
        const auto stream = std::size_t(arrival.stream);
        if (!offsets[stream])
            offsets[stream] = mixedSamples;
        mix.push(unsigned(stream), samples, arrival.at);
        arrived[stream] += fragment;
        inMix[stream].push_back({ *offsets[stream] + arrived[stream], arrival.at });
        const auto out = mix.mix(arrival.at);
        if (out.empty())
            continue;
        mixedSamples += out.size();
        for (auto &waiting : inMix) {
            while (!waiting.empty() && waiting.front().first <= mixedSamples) {
                result.delays.push_back(arrival.at - waiting.front().second);
                waiting.erase(waiting.begin());
            }
        }
        while (pipeline.pending() >= AudioPipeline::maxPending)
            std::this_thread::yield();
        pipeline.submit(std::as_bytes(out), { SampleFormat::float32, double(rate), 1 },
                        Track::system, arrival.at);
        while (pipeline.events().take()) { }
    }
    while (pipeline.pending() > 0)
        std::this_thread::yield();
    result.cpuPerAudioSecond = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart) / seconds;
    return result;
}

void mixCost(benchmark::State &state)
{
    for (auto _ : state) {
        // The least of three runs each: the machine may be busy.
        Result one = mixStreams(1);
        Result five = mixStreams(5);
        for (int run = 0; run < 2; ++run) {
            one.cpuPerAudioSecond
                = std::min(one.cpuPerAudioSecond, mixStreams(1).cpuPerAudioSecond);
            five.cpuPerAudioSecond
                = std::min(five.cpuPerAudioSecond, mixStreams(5).cpuPerAudioSecond);
        }
        std::vector<double> delays = five.delays;
        std::ranges::sort(delays);
        state.counters["one_stream_ms_per_audio_s"] = 1000 * one.cpuPerAudioSecond;
        state.counters["five_streams_ms_per_audio_s"] = 1000 * five.cpuPerAudioSecond;
        state.counters["five_over_one"] = five.cpuPerAudioSecond / one.cpuPerAudioSecond;
        state.counters["added_latency_median_ms"]
            = delays.empty() ? 0 : 1000 * delays[delays.size() / 2];
        state.counters["added_latency_worst_ms"] = delays.empty() ? 0 : 1000 * delays.back();
    }
}

} // namespace

BENCHMARK(mixCost)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();

// Conversion cost of the audio pipeline: stereo float, as a sound server
// delivers it, into 24 kHz mono 16-bit frames. "x_realtime" is seconds of
// audio converted per second; the conversion runs on one worker thread.
// pipelineRealTime feeds buffers at the pace of capture, so every buffer pays
// the worker's wake-up as real capture does, and prints the worker's
// processor time per second of audio beside that of the conversion alone.

#include "capture/audio/AudioConverter.h"
#include "capture/audio/AudioPipeline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <numbers>
#include <thread>
#include <vector>

namespace {

const PcmFormat input { SampleFormat::float32, 48000, 2 };

std::vector<float> stereoSine(std::size_t frames, double rate = 48000)
{
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1]
            = float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / rate));
    return samples;
}

double cpuSeconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Through the whole pipeline: admission, copy, the worker thread, the frame
// stream, with buffers offered as fast as the pipeline admits them.
// "x_realtime" counts against the wall clock, hand-overs between the threads
// and this feeder's pauses included; "x_realtime_cpu" against the processor time of the conversion
// thread (the process's time less this thread's), the cost on one core.
void pipelineThroughput(benchmark::State &state)
{
    const auto frames = std::size_t(state.range(0));
    const std::vector<float> samples = stereoSine(frames);
    const auto bytes = std::as_bytes(std::span(samples));
    AudioPipeline pipeline;
    pipeline.start();
    std::size_t delivered = 0;
    double seconds = 0;
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        // Waits as a capture thread would between buffers, without taking
        // the pipeline's lock over and over.
        while (pipeline.pending() >= AudioPipeline::maxPending) {
            while (pipeline.events().take())
                ++delivered;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        pipeline.submit(bytes, input, Track::system, seconds);
        seconds += double(frames) / input.sampleRate;
        while (pipeline.events().take())
            ++delivered;
    }
    while (pipeline.pending() > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double worker = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart)
        - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart);
    benchmark::DoNotOptimize(delivered);
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.counters["x_realtime_cpu"] = worker > 0 ? seconds / worker : 0;
}

// The conversion alone, on the calling thread.
void converterOnly(benchmark::State &state)
{
    const auto frames = std::size_t(state.range(0));
    const std::vector<float> samples = stereoSine(frames);
    const auto bytes = std::as_bytes(std::span(samples));
    auto converter = AudioConverter::create(input);
    double seconds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(converter->convert(bytes));
        seconds += double(frames) / input.sampleRate;
    }
    state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// Ten seconds of 2048-frame buffers at the sound server's rate (44.1 kHz
// here by default, 48 kHz on many devices), offered when they would arrive.
void pipelineRealTime(benchmark::State &state)
{
    const PcmFormat format { SampleFormat::float32, double(state.range(0)), 2 };
    constexpr std::size_t frames = 2048;
    constexpr double seconds = 10;
    const std::vector<float> samples = stereoSine(frames, format.sampleRate);
    const auto bytes = std::as_bytes(std::span(samples));
    const auto buffers = std::size_t(seconds * format.sampleRate / frames);
    const auto interval = std::chrono::duration<double>(double(frames) / format.sampleRate);

    for (auto _ : state) {
        AudioPipeline pipeline;
        pipeline.start();
        std::size_t delivered = 0;
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double threadStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < buffers; ++i) {
            std::this_thread::sleep_until(
                start
                + std::chrono::duration_cast<std::chrono::steady_clock::duration>(interval
                                                                                  * double(i)));
            pipeline.submit(bytes, format, Track::system, double(i));
            while (pipeline.events().take())
                ++delivered;
        }
        while (pipeline.pending() > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double worker = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart)
            - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart);
        const double audio = double(buffers * frames) / format.sampleRate;

        auto converter = AudioConverter::create(format);
        const double convertStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (std::size_t i = 0; i < buffers; ++i)
            benchmark::DoNotOptimize(converter->convert(bytes));
        const double conversion = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - convertStart;

        benchmark::DoNotOptimize(delivered);
        state.counters["worker_ms_per_audio_s"] = 1000 * worker / audio;
        state.counters["conversion_ms_per_audio_s"] = 1000 * conversion / audio;
        state.counters["worker_over_conversion"] = conversion > 0 ? worker / conversion : 0;
        state.counters["refused"] = double(pipeline.refused());
    }
}

} // namespace

BENCHMARK(pipelineRealTime)
    ->Arg(44100)
    ->Arg(48000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// 480 frames: the 10 ms pieces a low-latency stream delivers; 2048: a large
// device buffer.
BENCHMARK(pipelineThroughput)->Arg(480)->Arg(960)->Arg(2048)->UseRealTime();
BENCHMARK(converterOnly)->Arg(480)->Arg(960)->Arg(2048);

BENCHMARK_MAIN();

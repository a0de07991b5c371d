// Conversion cost of the audio pipeline: 48 kHz stereo float, as a sound
// server delivers it, into 24 kHz mono 16-bit frames. "x_realtime" is seconds
// of audio converted per second; the conversion runs on one worker thread.

#include "capture/AudioConverter.h"
#include "capture/AudioPipeline.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <numbers>
#include <thread>
#include <vector>

namespace {

const PcmFormat input { SampleFormat::float32, 48000, 2 };

std::vector<float> stereoSine(std::size_t frames)
{
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        samples[2 * i] = samples[2 * i + 1]
            = float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000.0));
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

} // namespace

// 480 frames: the 10 ms pieces a low-latency stream delivers; 2048: a large
// device buffer.
BENCHMARK(pipelineThroughput)->Arg(480)->Arg(960)->Arg(2048)->UseRealTime();
BENCHMARK(converterOnly)->Arg(480)->Arg(960)->Arg(2048);

BENCHMARK_MAIN();

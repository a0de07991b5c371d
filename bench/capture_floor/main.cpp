// The leanest capture of the app's shape, the floor its capture is measured
// against: one PulseAudio loop records the default source and the default
// sink's monitor in 2048-frame fragments of 32-bit float; a worker, woken
// once a buffer of each track waits (or 60 ms on), averages the channels,
// resamples to 24 kHz with libsoxr at the app's quality and rounds to 16
// bits; a consumer thread, woken through an eventfd per batch, takes the
// frames. No mix of single streams, no numbering, no Qt. Runs until killed.

#include <pulse/pulseaudio.h>
#include <soxr.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int rate = 44100;
constexpr int channels = 2;
// 2048 frames of 2 channels at 4 bytes each make 16384 bytes, about 46 ms at 44.1 kHz.
constexpr std::uint32_t fragmentBytes = 2048 * channels * sizeof(float);

struct Buffer {
    int track = 0;
    std::vector<float> samples;
};

// Shared by three threads: the PulseAudio loop fills `pending` under `lock`, the worker turns it
// into `output` under `outputLock`, and the consumer empties that. With two locks, the consumer
// never holds up the recording callback.
struct Capture {
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Buffer> pending;
    std::mutex outputLock;
    std::deque<std::vector<std::int16_t>> output;
    int ready = eventfd(0, EFD_NONBLOCK);
    soxr_t resamplers[2] {};
};

// Runs on the loop's thread. `data` is one of the pairs in `main`, telling which capture and track
// the stream feeds.
void readable(pa_stream *stream, std::size_t, void *data)
{
    auto *track = static_cast<std::pair<Capture *, int> *>(data);
    while (pa_stream_readable_size(stream) > 0) {
        const void *samples = nullptr;
        std::size_t size = 0;
        if (pa_stream_peek(stream, &samples, &size) < 0 || size == 0)
            break;
        // Null samples with a size are a hole in the recording: nothing is queued, but the hole
        // must still be dropped or the loop would meet it again.
        if (samples) {
            const auto *from = static_cast<const float *>(samples);
            std::unique_lock guard(track->first->lock);
            // Copied, because the peeked memory belongs to PulseAudio and is valid only until the
            // drop below.
            track->first->pending.push_back(
                { track->second, std::vector<float>(from, from + size / sizeof(float)) });
            // Counts buffers of both tracks together, so two of the same track wake the worker as
            // well.
            const bool batch = track->first->pending.size() >= 2;
            guard.unlock();
            if (batch)
                track->first->wake.notify_one();
        }
        pa_stream_drop(stream);
    }
}

void convert(Capture &capture)
{
    std::vector<float> mono;
    std::vector<float> resampled(8192);
    std::unique_lock guard(capture.lock);
    for (;;) {
        // On a timeout the batch may hold one buffer or none; an empty one passes through without
        // waking the consumer.
        capture.wake.wait_for(guard, std::chrono::milliseconds(60),
                              [&] { return capture.pending.size() >= 2; });
        std::deque<Buffer> batch;
        // Swapping empties the queue in one step, so the callback can go on adding while this
        // batch is converted unlocked.
        batch.swap(capture.pending);
        guard.unlock();
        for (const Buffer &buffer : batch) {
            const std::size_t frames = buffer.samples.size() / channels;
            mono.resize(frames);
            for (std::size_t frame = 0; frame < frames; ++frame)
                mono[frame] = (buffer.samples[2 * frame] + buffer.samples[2 * frame + 1]) * 0.5f;
            std::size_t used = 0;
            std::size_t made = 0;
            // Each track keeps its own resampler, since the filter carries state from one buffer
            // to the next. 2048 frames give about 1115 samples, well within the 8192 reserved.
            soxr_process(capture.resamplers[buffer.track], mono.data(), frames, &used,
                         resampled.data(), resampled.size(), &made);
            std::vector<std::int16_t> pcm(made);
            for (std::size_t i = 0; i < made; ++i)
                pcm[i] = std::int16_t(
                    std::lrintf(std::clamp(resampled[i] * 32768.0f, -32768.0f, 32767.0f)));
            std::lock_guard output(capture.outputLock);
            capture.output.push_back(std::move(pcm));
        }
        if (!batch.empty()) {
            const std::uint64_t one = 1;
            (void)!write(capture.ready, &one, sizeof one);
        }
        guard.lock();
    }
}

void consume(Capture &capture)
{
    for (;;) {
        pollfd ready { capture.ready, POLLIN, 0 };
        poll(&ready, 1, -1);
        // Reading resets the eventfd's counter, however many batches were added to it; otherwise
        // the next poll would return at once.
        std::uint64_t count = 0;
        (void)!read(capture.ready, &count, sizeof count);
        std::lock_guard output(capture.outputLock);
        capture.output.clear();
    }
}

void stateChanged(pa_context *, void *loop)
{
    // Wakes the wait in `main`, which then checks the context's state again.
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
}

} // namespace

int main()
{
    Capture capture;
    for (soxr_t &resampler : capture.resamplers) {
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        resampler = soxr_create(rate, 24000, 1, nullptr, &io, &quality, &runtime);
    }
    std::thread worker([&] { convert(capture); });
    std::thread consumer([&] { consume(capture); });

    pa_threaded_mainloop *loop = pa_threaded_mainloop_new();
    pa_context *context = pa_context_new(pa_threaded_mainloop_get_api(loop), "capture floor");
    pa_context_set_state_callback(context, stateChanged, loop);
    pa_threaded_mainloop_lock(loop);
    pa_threaded_mainloop_start(loop);
    pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
    // The wait releases the loop's lock while it sleeps, so the state callback can run. A failed
    // or ended context leaves this loop too, hence the check after it.
    while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context))
           && pa_context_get_state(context) != PA_CONTEXT_READY)
        pa_threaded_mainloop_wait(loop);
    if (pa_context_get_state(context) != PA_CONTEXT_READY) {
        std::fprintf(stderr, "no sound server\n");
        return 1;
    }
    // The streams keep pointers to these pairs, so they must live as long as recording goes on.
    std::pair<Capture *, int> tracks[2] { { &capture, 0 }, { &capture, 1 } };
    const char *sources[2] { "@DEFAULT_SOURCE@", "@DEFAULT_MONITOR@" };
    for (int track = 0; track < 2; ++track) {
        const pa_sample_spec spec { PA_SAMPLE_FLOAT32LE, rate, channels };
        pa_stream *stream = pa_stream_new(context, "capture floor", &spec, nullptr);
        // All ones leaves a field to the server; only the last, the fragment size, is set, and the
        // latency flag below asks the server to fit the source's latency to it.
        const pa_buffer_attr attributes { std::uint32_t(-1), std::uint32_t(-1), std::uint32_t(-1),
                                          std::uint32_t(-1), fragmentBytes };
        pa_stream_set_read_callback(stream, readable, &tracks[track]);
        pa_stream_connect_record(stream, sources[track], &attributes, PA_STREAM_ADJUST_LATENCY);
    }
    pa_threaded_mainloop_unlock(loop);
    pause();
}

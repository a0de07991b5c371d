/*
 * Passes captured buffers through a single worker thread, with one lock for the queue going in and
 * another for the frames coming out. run() swaps the whole queue out, converts it with neither
 * lock held, appends the frames to m_output and puts the spent buffers in m_spare. Callers of
 * submit() and take() therefore never wait for the resampling itself. The resamplers and scratch
 * vectors are touched by the worker alone until it has been joined.
 */
#include "Conversion.h"

#include <soxr.h>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

constexpr int outputRate = 24000;
constexpr std::size_t batchBuffers = 2;
constexpr auto batchTime = std::chrono::milliseconds(60);

} // namespace

// The thread can start in the initializer list because m_worker is declared last, so the members
// run() uses exist by then.
Conversion::Conversion(std::function<void()> ready)
    : m_ready(std::move(ready)), m_worker([this] { run(); })
{
}

Conversion::~Conversion()
{
    {
        std::lock_guard guard(m_lock);
        m_closing = true;
    }
    m_wake.notify_one();
    // Buffers still pending are dropped, as run() returns once it sees m_closing. The resamplers
    // go after the join because the worker uses them without a lock.
    m_worker.join();
    for (Resampler &each : m_resamplers)
        if (each.resampler)
            soxr_delete(each.resampler);
}

void Conversion::submit(int track, const float *samples, std::size_t frames, int channels, int rate,
                        double timestamp)
{
    bool wake = false;
    {
        std::lock_guard guard(m_lock);
        Buffer buffer;
        // A spent buffer brings its sample memory along, so assign() allocates only if it needs
        // more room.
        if (!m_spare.empty()) {
            buffer = std::move(m_spare.back());
            m_spare.pop_back();
        }
        buffer.track = track;
        buffer.channels = channels;
        buffer.rate = rate;
        buffer.timestamp = timestamp;
        buffer.samples.assign(samples, samples + frames * std::size_t(channels));
        m_pending.push_back(std::move(buffer));
        // An idle worker is woken by the first buffer; a busy one is left to its timeout until a
        // second buffer waits.
        wake = m_idle || m_pending.size() >= batchBuffers;
        if (wake)
            m_idle = false;
    }
    if (wake)
        m_wake.notify_one();
}

std::vector<Frame> Conversion::take()
{
    std::vector<Frame> frames;
    std::lock_guard guard(m_outputLock);
    frames.swap(m_output);
    return frames;
}

void Conversion::run()
{
    pthread_setname_np(pthread_self(), "floor-convert");
    std::vector<Buffer> batch;
    std::vector<Frame> converted;
    bool busy = false;
    auto woken = std::chrono::steady_clock::now();
    std::unique_lock guard(m_lock);
    for (;;) {
        if (busy) {
            m_wake.wait_until(guard, woken + batchTime,
                              [&] { return m_closing || m_pending.size() >= batchBuffers; });
        } else {
            m_idle = true;
            m_wake.wait(guard, [&] { return m_closing || !m_pending.empty(); });
            m_idle = false;
        }
        woken = std::chrono::steady_clock::now();
        if (m_closing)
            return;
        batch.swap(m_pending);
        // An empty batch means the timeout passed with nothing submitted, so the next wait has no
        // time limit.
        busy = !batch.empty();
        guard.unlock();
        for (const Buffer &buffer : batch)
            converted.push_back(convert(buffer));
        bool announce = false;
        if (!converted.empty()) {
            std::lock_guard output(m_outputLock);
            // Only the step from empty to filled is announced, which works because take() removes
            // everything. m_ready runs with neither lock held, so it may call take() itself.
            announce = m_output.empty();
            std::move(converted.begin(), converted.end(), std::back_inserter(m_output));
        }
        converted.clear();
        if (announce)
            m_ready();
        guard.lock();
        std::move(batch.begin(), batch.end(), std::back_inserter(m_spare));
        batch.clear();
    }
}

Frame Conversion::convert(const Buffer &buffer)
{
    Resampler &slot = m_resamplers[buffer.track];
    // The rate starts at 0, so a track's first buffer creates its resampler. It is kept between
    // buffers because its filter carries on across their joins.
    if (slot.rate != buffer.rate) {
        if (slot.resampler)
            soxr_delete(slot.resampler);
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        slot.resampler = soxr_create(buffer.rate, outputRate, 1, nullptr, &io, &quality, &runtime);
        slot.rate = buffer.rate;
    }
    const std::size_t frames = buffer.samples.size() / std::size_t(buffer.channels);
    m_mono.resize(frames);
    const float scale = 1.0f / float(buffer.channels);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        float sum = 0;
        for (int channel = 0; channel < buffer.channels; ++channel)
            sum += buffer.samples[frame * std::size_t(buffer.channels) + std::size_t(channel)];
        m_mono[frame] = sum * scale;
    }
    // 2048 frames at 48000 Hz give 1024, plus 64 spare for a call that yields more than the plain
    // ratio.
    m_resampled.resize(frames * outputRate / std::size_t(buffer.rate) + 64);
    std::size_t used = 0;
    std::size_t made = 0;
    soxr_process(slot.resampler, m_mono.data(), frames, &used, m_resampled.data(),
                 m_resampled.size(), &made);
    Frame frame { buffer.track, slot.sequence++, buffer.timestamp,
                  QByteArray(qsizetype(made * sizeof(std::int16_t)), Qt::Uninitialized) };
    auto *pcm = reinterpret_cast<std::int16_t *>(frame.pcm.data());
    // 0.5 becomes 16384, while 1.0 would be 32768 and is held at 32767.
    for (std::size_t i = 0; i < made; ++i)
        pcm[i]
            = std::int16_t(std::lrintf(std::clamp(m_resampled[i] * 32768.0f, -32768.0f, 32767.0f)));
    return frame;
}

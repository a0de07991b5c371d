#pragma once

#include <QByteArray>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct soxr;

// One converted frame of a track (0: microphone, 1: computer audio): 24 kHz
// mono signed 16-bit little-endian samples.
struct Frame {
    int track = 0;
    std::uint64_t sequence = 0;
    double timestamp = 0;
    QByteArray pcm;
};

// The worker that turns captured float buffers into frames, one frame per
// buffer: channels averaged, the rate changed by libsoxr at high quality, the
// samples rounded to 16 bits. It wakes once a buffer of each track waits, or
// 60 ms after its last wake while buffers keep coming, and calls `ready` on
// its own thread when frames arrive where none waited.
class Conversion {
public:
    explicit Conversion(std::function<void()> ready);
    ~Conversion();
    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;

    // Copies a buffer of interleaved samples; callable from any thread.
    void submit(int track, const float *samples, std::size_t frames, int channels, int rate,
                double timestamp);

    // The frames converted since the last call, in order.
    std::vector<Frame> take();

private:
    struct Buffer {
        int track = 0;
        int channels = 1;
        int rate = 0;
        double timestamp = 0;
        std::vector<float> samples;
    };
    struct Resampler {
        soxr *resampler = nullptr;
        int rate = 0;
        std::uint64_t sequence = 0;
    };

    void run();
    Frame convert(const Buffer &buffer);

    std::function<void()> m_ready;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<Buffer> m_pending;
    // Buffers whose samples' memory is used again.
    std::vector<Buffer> m_spare;
    bool m_idle = false;
    bool m_closing = false;
    std::mutex m_outputLock;
    std::vector<Frame> m_output;
    // Used on the worker only.
    Resampler m_resamplers[2];
    std::vector<float> m_mono;
    std::vector<float> m_resampled;
    std::thread m_worker;
};

#pragma once

#include "AudioFrame.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class AudioFrameStream;

// Reads a frame stream as fast as the app's consumer would, on a thread of
// its own, so a test may block while audio plays without frames piling up.
class FrameCollector {
public:
    explicit FrameCollector(AudioFrameStream &stream);
    ~FrameCollector();

    std::vector<AudioFrame> frames();

private:
    AudioFrameStream &m_stream;
    std::mutex m_lock;
    std::vector<AudioFrame> m_frames;
    std::atomic<bool> m_done = false;
    std::thread m_thread;
};

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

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

// Runs the event loop until the collected track, as 16-bit samples, fulfils
// the condition. Tests wait on what was captured rather than for a time, as
// a loaded machine may take longer to deliver it.
bool waitForTrack(FrameCollector &collector,
                  const std::function<bool(const std::vector<qint16> &)> &condition);

// Waits until the track holds a tenth of a second of silence after a sound,
// so that all that was played before went through the capture.
bool waitForSilenceAfterSound(FrameCollector &collector);

/*
 * Drains an audio frame stream on a background thread and lets tests wait for what was captured.
 * The thread appends frames under a lock, frames() hands out a copy, and the track waits convert
 * and examine that whole copy anew each round while running the event loop.
 */
#include "FrameCollector.h"

#include "SignalAnalysis.h"

#include "capture/audio/AudioFrameStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdlib>

// The thread starts in the initializer list and uses the other members at once, so m_thread must
// stay the last one declared.
FrameCollector::FrameCollector(AudioFrameStream &stream)
    : m_stream(stream), m_thread([this] {
          while (!m_done) {
              while (auto frame = m_stream.take()) {
                  std::lock_guard guard(m_lock);
                  m_frames.push_back(std::move(*frame));
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
          }
      })
{
}

// The flag must be set before joining, or the loop would never end. The stream must outlive the
// collector.
FrameCollector::~FrameCollector()
{
    m_done = true;
    m_thread.join();
}

std::vector<AudioFrame> FrameCollector::frames()
{
    // Let the reader finish the frame it may have just taken.
    while (m_stream.unread() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard guard(m_lock);
    return m_frames;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

bool waitForTrack(FrameCollector &collector,
                  const std::function<bool(const std::vector<qint16> &)> &condition)
{
    return waitUntil([&] { return condition(SignalAnalysis::samplesOf(collector.frames())); },
                     10000);
}

bool waitForSilenceAfterSound(FrameCollector &collector)
{
    return waitForTrack(collector, [](const std::vector<qint16> &track) {
        // Searches backwards for the last sample louder than 1638. The distance from the end is
        // the count of quiet samples after it; a track without any sound doesn't count.
        const auto last = std::find_if(track.rbegin(), track.rend(), [](qint16 sample) {
            return std::abs(int(sample)) > 32767 / 20;
        });
        return last != track.rend() && last - track.rbegin() >= 2400;
    });
}

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Runs the event loop for `seconds` of real time, or until `done` holds:
// the benchmark's own servers (the stand-in backend, the tray host) answer
// the app meanwhile. The loop sleeps between events: the timed overload of
// processEvents() never waits for more, and a harness spinning on a core
// beside the app would weigh on the very figures it measures.
inline void waitFor(
    double seconds, const std::function<bool()> &done = [] { return false; })
{
    QElapsedTimer timer;
    timer.start();
    // Wakes the loop to look at `done` and the time.
    QTimer check;
    check.start(50);
    while (timer.elapsed() < seconds * 1000 && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

// Runs the event loop for `seconds` of real time, or until `done` holds:
// the benchmark's own servers (the stand-in backend, the tray host) answer
// the app meanwhile.
inline void waitFor(
    double seconds, const std::function<bool()> &done = [] { return false; })
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000 && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

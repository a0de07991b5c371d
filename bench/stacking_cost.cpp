// What another program's moving window costs the app: the real `tesrano`
// with its panel shown, under Openbox on the X server of
// scripts/with-services, first left alone, then while a window of this
// program is moved 50 times a second, as a window dragged about is. The
// panel keeps its place above other programs' windows; a move changes
// nothing of that and should cost it next to nothing.
// Prints the app's CPU in either window and their ratio. Goal: ≤ 1.5.
//
// TESRANO_STACKING_SECONDS: the length of each window (10).
// TESRANO_STACKING_APP: another build of the app to measure.
//
// Run: scripts/with-services build/bench/stacking_cost

#include "DesktopProcess.h"
#include "FakeBackend.h"
#include "support/AppHome.h"
#include "support/EventLoopWait.h"
#include "support/ProcessCpu.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int movesPerSecond = 50;

double windowSeconds()
{
    bool ok = false;
    const double value = qEnvironmentVariable("TESRANO_STACKING_SECONDS").toDouble(&ok);
    return ok && value > 0 ? value : 10;
}

// The app's CPU over `seconds` of real time.
double cpuDuring(qint64 app, double seconds)
{
    const double before = cpuOf(app);
    waitFor(seconds);
    return cpuOf(app) - before;
}

int run()
{
    QProcess windowManager;
    if (const auto started = startTestWindowManager(windowManager); !started) {
        std::printf("no window manager: %s\n", qPrintable(started.error()));
        return 1;
    }
    FakeBackend backend;
    if (!backend.listen()) {
        std::printf("the fake backend did not start\n");
        return 1;
    }
    QTemporaryDir home;
    QProcess app;
    app.setProcessEnvironment(appEnvironment(
        home, QStringLiteral("tesrano-bench-") + QUuid::createUuid().toString(QUuid::Id128),
        backend.origin(), true));
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    endWithTest(app);
    const QString program = qEnvironmentVariable("TESRANO_STACKING_APP");
    app.start(program.isEmpty() ? QStringLiteral(TESRANO_APP) : program, {});
    if (!app.waitForStarted()) {
        std::printf("the app did not start\n");
        return 1;
    }

    QWindow other;
    other.setTitle(QStringLiteral("Moving window"));
    other.setGeometry(100, 300, 400, 300);
    other.show();
    // The app's start and first paints are not what is measured.
    waitFor(5);

    const double seconds = windowSeconds();
    const double quiet = cpuDuring(app.processId(), seconds);
    QTimer mover;
    int step = 0;
    QObject::connect(&mover, &QTimer::timeout, &other, [&] {
        ++step;
        other.setPosition(100 + (step % 40) * 10, 300 + (step % 7) * 10);
    });
    mover.start(1000 / movesPerSecond);
    const double moving = cpuDuring(app.processId(), seconds);
    mover.stop();
    std::printf("app CPU quiet: %.3f s in %.0f s\n", quiet, seconds);
    std::printf("app CPU with another window moved %d times a second: %.3f s in %.0f s\n",
                movesPerSecond, moving, seconds);
    // A tick of the clock stands in for a quiet window that measured none.
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    std::printf("ratio: %.2f (goal <= 1.5)\n", moving / std::max(quiet, tick));
    app.terminate();
    app.waitForFinished(10000);
    windowManager.terminate();
    windowManager.waitForFinished(10000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication application(argc, argv);
    return run();
}

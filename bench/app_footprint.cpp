// The memory footprint of the running app, under the X server and sound
// server of scripts/with-services:
//   - peak resident memory of a first start of tesrano (the guide's welcome
//     with its example call playing) after 10 s, next to a minimal Qt Widgets
//     window started beside it, over three rounds, with its threads,
//     whether a graphics stack was loaded and its context switches over the
//     next 5 s while the clips play;
//   - peak resident memory of tesrano (guide complete, signed in against a
//     local backend) after 10 s idle, next to a minimal Qt Widgets window.
// Goals: memory ratios <= 2.5. What the app costs while it listens is
// bench/listening's to measure.
//
// Run: scripts/with-services build/bench/app_footprint

#include "FakeBackend.h"

#include "support/AppHome.h"
#include "support/EventLoopWait.h"
#include "support/LoadAverage.h"
#include "support/SignedInApp.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

constexpr double idleSeconds = 10;
constexpr double switchSeconds = 5;

// Peak resident set of a process, in MiB.
double peakResidentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const auto match = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB"))
                           .match(QString::fromLatin1(status.readAll()));
    return match.captured(1).toDouble() / 1024;
}

int threadCount(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/task").arg(pid))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

// The graphics libraries a process has mapped: an OpenGL driver and the
// compiler its software renderer brings.
QStringList graphicsStack(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(maps.readAll());
    QStringList found;
    for (const char *library : { "libLLVM", "swrast_dri", "libGLX_mesa", "libEGL_mesa" })
        if (text.contains(QLatin1String(library)))
            found.append(QString::fromLatin1(library));
    return found;
}

// Context switches of a process's threads so far: the voluntary ones of its
// main thread (its own waits, which a busy machine does not add to) and all
// of all its threads together.
std::pair<qint64, qint64> contextSwitches(qint64 pid)
{
    qint64 main = 0;
    qint64 all = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(task + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(status.readAll());
        auto matches = QRegularExpression(QStringLiteral("(\\w*)_ctxt_switches:\\s+(\\d+)"))
                           .globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            all += match.captured(2).toLongLong();
            if (task.toLongLong() == pid && match.captured(1) == QStringLiteral("voluntary"))
                main = match.captured(2).toLongLong();
        }
    }
    return { main, all };
}

void stop(QProcess &process)
{
    process.terminate();
    waitFor(20, [&] { return process.state() == QProcess::NotRunning; });
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

// The app and a minimal window started side by side, their peak resident
// memory in MiB once `idleSeconds` have passed, the app still running.
struct Footprint {
    double appMiB = 0;
    double minimalMiB = 0;
    double ratio() const { return minimalMiB > 0 ? appMiB / minimalMiB : 0; }
};

Footprint beside(QProcess &app, const QProcessEnvironment &environment)
{
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(TESRANO_APP), {});
    QProcess minimal;
    minimal.start(QStringLiteral(TESRANO_MINIMAL_WINDOW), {});
    waitFor(idleSeconds);
    const Footprint footprint { peakResidentMiB(app.processId()),
                                peakResidentMiB(minimal.processId()) };
    stop(minimal);
    return footprint;
}

void idleFootprint(benchmark::State &state)
{
    SignedInApp signedIn;
    if (!signedIn.prepare()) {
        state.SkipWithError("cannot sign in");
        return;
    }
    for (auto _ : state) {
        QProcess app;
        const Footprint footprint = beside(app, signedIn.environment());
        stop(app);
        state.counters["tesrano_peak_rss_MiB"] = footprint.appMiB;
        state.counters["minimal_window_peak_rss_MiB"] = footprint.minimalMiB;
        state.counters["rss_ratio"] = footprint.ratio();
        std::printf("idle peak RSS (load %s): tesrano %.1f MiB, minimal window %.1f MiB, ratio "
                    "%.2f (goal <= 2.5)\n",
                    qPrintable(loadAverage()), footprint.appMiB, footprint.minimalMiB,
                    footprint.ratio());
    }
}

void firstStart(benchmark::State &state)
{
    FakeBackend backend;
    if (!backend.listen()) {
        state.SkipWithError("no loopback port");
        return;
    }
    constexpr int rounds = 3;
    double worstRatio = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            // A home of its own each round: nothing of an earlier start is left.
            QTemporaryDir home;
            const QProcessEnvironment env = appEnvironment(
                home,
                QStringLiteral("com.tesrano.bench.") + QUuid::createUuid().toString(QUuid::Id128),
                backend.origin(), false);

            QProcess app;
            const Footprint footprint = beside(app, env);
            const int threads = threadCount(app.processId());
            const QStringList graphics = graphicsStack(app.processId());
            // While the guide's clips play.
            const auto before = contextSwitches(app.processId());
            waitFor(switchSeconds);
            const auto after = contextSwitches(app.processId());
            stop(app);
            worstRatio = std::max(worstRatio, footprint.ratio());
            std::printf(
                "first start, round %d (load %s): tesrano %.1f MiB, minimal window %.1f "
                "MiB, ratio %.2f (goal <= 2.5); %d threads; graphics stack: %s; context "
                "switches over %.0f s: %lld voluntary ones on the main thread, %lld in all\n",
                round + 1, qPrintable(loadAverage()), footprint.appMiB, footprint.minimalMiB,
                footprint.ratio(), threads,
                graphics.isEmpty() ? "none" : qPrintable(graphics.join(u' ')), switchSeconds,
                after.first - before.first, after.second - before.second);
        }
    }
    state.counters["first_start_worst_rss_ratio"] = worstRatio;
}

BENCHMARK(firstStart)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(idleFootprint)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("TesranoBench"));
    QGuiApplication::setApplicationName(QStringLiteral("AppFootprint"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

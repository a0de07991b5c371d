// What a start of the running app costs, under the X server and sound server
// of scripts/with-services, next to a minimal Qt Widgets window started
// beside it, over three rounds each:
//   - a first start of tesrano (the guide's welcome with its example call
//     playing): the CPU of its first 10 s, its peak resident memory then,
//     the shared libraries it has mapped, its threads, whether a graphics
//     stack was loaded and its context switches over the next 5 s while the
//     clips play;
//   - a start of tesrano past the guide, signed in against a local backend:
//     the CPU of its first 10 s, its peak resident memory then and the
//     shared libraries it has mapped.
// Goals: the first start's CPU <= 6 times the minimal window's, the signed-in
// start's <= 2 times; memory ratios <= 2.5. What the app costs while it
// listens is bench/listening's to measure.
//
// TESRANO_APP_FOOTPRINT_APP: another build of the app to measure.
//
// Run: scripts/with-services build/bench/app_footprint

#include "FakeBackend.h"

#include "support/AppHome.h"
#include "support/EventLoopWait.h"
#include "support/LoadAverage.h"
#include "support/ProcessCpu.h"
#include "support/SignedInApp.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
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
#include <set>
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

// The shared libraries a process has mapped: each the dynamic loader had to
// find, map and relocate.
int sharedLibraryCount(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression library(QStringLiteral("\\.so(\\.[0-9.]+)?$"));
    std::set<QString> found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path < 0)
            continue;
        const QString file = QString::fromUtf8(line.mid(path));
        if (library.match(file).hasMatch())
            found.insert(file);
    }
    return int(found.size());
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

QString appProgram()
{
    return qEnvironmentVariable("TESRANO_APP_FOOTPRINT_APP", QStringLiteral(TESRANO_APP));
}

// What a program cost over its first `idleSeconds`.
struct Start {
    double cpuSeconds = 0;
    double peakMiB = 0;
    int libraries = 0;
};

Start startOf(qint64 pid)
{
    return { cpuOf(pid), peakResidentMiB(pid), sharedLibraryCount(pid) };
}

// The app and a minimal window started side by side, each read once
// `idleSeconds` have passed since its own start, the app still running.
struct Footprint {
    Start app;
    Start minimal;
    double cpuRatio() const
    {
        return minimal.cpuSeconds > 0 ? app.cpuSeconds / minimal.cpuSeconds : 0;
    }
    double memoryRatio() const { return minimal.peakMiB > 0 ? app.peakMiB / minimal.peakMiB : 0; }
};

Footprint beside(QProcess &app, const QProcessEnvironment &environment)
{
    app.setProcessEnvironment(environment);
    app.start(appProgram(), {});
    const QDeadlineTimer appRead(qint64(idleSeconds * 1000));
    QProcess minimal;
    minimal.start(QStringLiteral(TESRANO_MINIMAL_WINDOW), {});
    const QDeadlineTimer minimalRead(qint64(idleSeconds * 1000));
    Footprint footprint;
    waitFor(idleSeconds, [&] { return appRead.hasExpired(); });
    footprint.app = startOf(app.processId());
    waitFor(idleSeconds, [&] { return minimalRead.hasExpired(); });
    footprint.minimal = startOf(minimal.processId());
    stop(minimal);
    return footprint;
}

void printStart(const char *what, int round, const Footprint &footprint, double cpuGoal)
{
    std::printf("%s, round %d (load %s): CPU over the first %.0f s: tesrano %.3f s, minimal "
                "window %.3f s, ratio %.2f (goal <= %.0f); peak RSS: tesrano %.1f MiB, minimal "
                "window %.1f MiB, ratio %.2f (goal <= 2.5); shared libraries: tesrano %d, "
                "minimal window %d\n",
                what, round, qPrintable(loadAverage()), idleSeconds, footprint.app.cpuSeconds,
                footprint.minimal.cpuSeconds, footprint.cpuRatio(), cpuGoal, footprint.app.peakMiB,
                footprint.minimal.peakMiB, footprint.memoryRatio(), footprint.app.libraries,
                footprint.minimal.libraries);
}

constexpr int rounds = 3;

void idleFootprint(benchmark::State &state)
{
    SignedInApp signedIn;
    if (!signedIn.prepare()) {
        state.SkipWithError("cannot sign in");
        return;
    }
    double worstCpu = 0;
    double worstMemory = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            QProcess app;
            const Footprint footprint = beside(app, signedIn.environment());
            stop(app);
            worstCpu = std::max(worstCpu, footprint.cpuRatio());
            worstMemory = std::max(worstMemory, footprint.memoryRatio());
            printStart("signed-in start", round + 1, footprint, 2);
        }
    }
    state.counters["signed_in_worst_cpu_ratio"] = worstCpu;
    state.counters["signed_in_worst_rss_ratio"] = worstMemory;
}

void firstStart(benchmark::State &state)
{
    FakeBackend backend;
    if (!backend.listen()) {
        state.SkipWithError("no loopback port");
        return;
    }
    double worstCpu = 0;
    double worstMemory = 0;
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
            worstCpu = std::max(worstCpu, footprint.cpuRatio());
            worstMemory = std::max(worstMemory, footprint.memoryRatio());
            printStart("first start", round + 1, footprint, 6);
            std::printf("  %d threads; graphics stack: %s; context switches over %.0f s: %lld "
                        "voluntary ones on the main thread, %lld in all\n",
                        threads, graphics.isEmpty() ? "none" : qPrintable(graphics.join(u' ')),
                        switchSeconds, after.first - before.first, after.second - before.second);
        }
    }
    state.counters["first_start_worst_cpu_ratio"] = worstCpu;
    state.counters["first_start_worst_rss_ratio"] = worstMemory;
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

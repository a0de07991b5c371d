// What listening costs: both tracks captured through the real capture service
// under the sound server of scripts/with-services, against two `parec`
// recording the same two sources in fragments of the same size, and against
// the leanest capture of the app's shape (bench/capture_floor: one loop, a
// converting worker, a consumer woken per batch), while a program plays into
// the fake speakers. The three take turns in windows of TESRANO_COST_SECONDS
// (15) over TESRANO_COST_ROUNDS (4) rounds, each round starting with the
// next side, so all meet the same load. Prints the processor time of each
// (percent of one core), that of the sound server during the app and during
// `parec`, and the ratios (goals: app ≤ 1.2 × parec, server during the app ≤
// 1.2 × during parec), with the machine's load average.

#include "capture/audio/AudioCaptureService.h"

#include "async/SystemClock.h"
#include "support/LoadAverage.h"
#include "support/ProcessCpu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Time to let a recording settle before a window opens.
constexpr double settleSeconds = 0.5;

double windowSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("TESRANO_COST_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 15.0;
}

int roundCount()
{
    bool ok = false;
    const int rounds = qEnvironmentVariable("TESRANO_COST_ROUNDS").toInt(&ok);
    return ok && rounds > 0 ? rounds : 4;
}

double ownCpu()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The sound server of this run's services: the `pulseaudio` that shares
// this process's runtime folder. Other runs on the machine have servers of
// their own.
qint64 soundServer()
{
    const QByteArray runtime = "XDG_RUNTIME_DIR=" + qgetenv("XDG_RUNTIME_DIR");
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 process = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(process));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "pulseaudio")
            continue;
        QFile environment(QStringLiteral("/proc/%1/environ").arg(process));
        if (environment.open(QIODevice::ReadOnly)
            && environment.readAll().split('\0').contains(runtime))
            return process;
    }
    return 0;
}

void wait(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// What each of this process's threads took by name: processor seconds and
// the times it was put on a processor, from the scheduler's own counts.
struct ThreadUse {
    double seconds = 0;
    double runs = 0;
};

std::map<QByteArray, ThreadUse> threadUse()
{
    std::map<QByteArray, ThreadUse> use;
    const QString tasks = QStringLiteral("/proc/self/task");
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        QFile schedule(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (!name.open(QIODevice::ReadOnly) || !schedule.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = schedule.readAll().trimmed().split(' ');
        ThreadUse &each = use[name.readAll().trimmed()];
        each.seconds += fields.value(0).toDouble() / 1e9;
        each.runs += fields.value(2).toDouble();
    }
    return use;
}

// Processor seconds of the app's capture over one window: both tracks
// through the real capture service, started and settled before the window
// opens and stopped after it closes.
std::optional<std::pair<double, double>> appWindow(double seconds, qint64 server,
                                                   std::map<QByteArray, ThreadUse> &threads)
{
    SystemClock clock;
    AudioCaptureService service(clock);
    const ContentFilter everythingElse { ContentFilter::DisplayWithout {
        {}, { { QCoreApplication::applicationPid(), {}, {}, {} } } } };
    if (!QCoro::waitFor(service.start({ Track::microphone, Track::system }, everythingElse)))
        return std::nullopt;
    QObject reader;
    QObject::connect(&service.pipeline().events(), &AudioFrameStream::frameAdded, &reader,
                     [&service] {
                         while (service.pipeline().events().take()) { }
                     });
    wait(settleSeconds);
    const double appStart = ownCpu();
    const std::map<QByteArray, ThreadUse> threadsStart = threadUse();
    const double serverStart = cpuOf(server);
    wait(seconds);
    const double app = ownCpu() - appStart;
    for (const auto &[name, use] : threadUse()) {
        const auto started = threadsStart.find(name);
        const ThreadUse before = started == threadsStart.end() ? ThreadUse {} : started->second;
        threads[name].seconds += use.seconds - before.seconds;
        threads[name].runs += use.runs - before.runs;
    }
    const double serverDuring = cpuOf(server) - serverStart;
    QCoro::waitFor(service.stop());
    return std::pair { app, serverDuring };
}

// Processor seconds of a program recording over one window, and of the
// sound server meanwhile; the program is stopped after.
std::pair<double, double> programWindow(std::vector<std::unique_ptr<QProcess>> programs,
                                        double seconds, qint64 server)
{
    const auto cpu = [&] {
        double total = 0;
        for (const auto &program : programs)
            total += cpuOf(program->processId());
        return total;
    };
    for (const auto &program : programs)
        program->waitForStarted();
    wait(settleSeconds);
    const double programStart = cpu();
    const double serverStart = cpuOf(server);
    wait(seconds);
    const double used = cpu() - programStart;
    const double serverDuring = cpuOf(server) - serverStart;
    for (const auto &program : programs) {
        program->kill();
        program->waitForFinished();
    }
    return { used, serverDuring };
}

std::unique_ptr<QProcess> recorder(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    return process;
}

// The same sources at the same fragment size: 2048 frames at the server's
// 44.1 kHz is 46 ms.
std::pair<double, double> parecWindow(double seconds, qint64 server)
{
    std::vector<std::unique_ptr<QProcess>> programs;
    for (const QString &device :
         { QStringLiteral("@DEFAULT_SOURCE@"), QStringLiteral("@DEFAULT_MONITOR@") })
        programs.push_back(
            recorder(QStringLiteral("parec"),
                     { QStringLiteral("--device=") + device, QStringLiteral("--latency-msec=46"),
                       QStringLiteral("--raw") }));
    return programWindow(std::move(programs), seconds, server);
}

std::pair<double, double> floorWindow(double seconds, qint64 server)
{
    std::vector<std::unique_ptr<QProcess>> programs;
    programs.push_back(recorder(QStringLiteral(TESRANO_CAPTURE_FLOOR), {}));
    return programWindow(std::move(programs), seconds, server);
}

void captureCost(benchmark::State &state)
{
    const double seconds = windowSeconds();
    const int rounds = roundCount();
    const qint64 server = soundServer();
    if (!server) {
        state.SkipWithError("no sound server; run under scripts/with-services");
        return;
    }
    for (auto _ : state) {
        // The player reads its samples from a file: fed through a pipe from
        // here, the feeding would count as the app's cost.
        QTemporaryFile played;
        if (!played.open()) {
            state.SkipWithError("no room for the played samples");
            return;
        }
        const double total = 2 * rounds * (seconds + 2 * settleSeconds + 2) + 10;
        played.write(QByteArray(qsizetype(48000 * 2 * total), '\1'));
        played.flush();
        QProcess player;
        player.setStandardInputFile(played.fileName());
        player.start(QStringLiteral("pacat"),
                     { QStringLiteral("--playback"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--channels=1"), QStringLiteral("--rate=48000"),
                       QStringLiteral("--raw") });
        player.waitForStarted();

        // Each round starts with the next side, so a change of load on the
        // machine falls on all alike.
        enum Side { appSide, parecSide, floorSide };
        double app = 0;
        double parec = 0;
        double floor = 0;
        double serverDuringApp = 0;
        double serverDuringParec = 0;
        std::map<QByteArray, ThreadUse> threads;
        for (int round = 0; round < rounds; ++round) {
            for (int turn = 0; turn < 3; ++turn) {
                switch (Side((round + turn) % 3)) {
                case appSide: {
                    const auto measured = appWindow(seconds, server, threads);
                    if (!measured) {
                        state.SkipWithError("capture did not start");
                        return;
                    }
                    app += measured->first;
                    serverDuringApp += measured->second;
                    std::printf("round %d app %.3f s\n", round + 1, measured->first);
                    break;
                }
                case parecSide: {
                    const auto [reference, serverDuring] = parecWindow(seconds, server);
                    parec += reference;
                    serverDuringParec += serverDuring;
                    std::printf("round %d parec %.3f s\n", round + 1, reference);
                    break;
                }
                case floorSide: {
                    const double lean = floorWindow(seconds, server).first;
                    floor += lean;
                    std::printf("round %d leanest capture %.3f s\n", round + 1, lean);
                    break;
                }
                }
                std::fflush(stdout);
            }
        }
        player.kill();
        player.waitForFinished();

        const double measured = rounds * seconds;
        const double ratio = parec > 0 ? app / parec : 0;
        state.counters["app_percent"] = 100 * app / measured;
        state.counters["parec_percent"] = 100 * parec / measured;
        state.counters["app_over_parec"] = ratio;
        state.counters["floor_percent"] = 100 * floor / measured;
        state.counters["app_over_floor"] = floor > 0 ? app / floor : 0;
        state.counters["server_percent_app"] = 100 * serverDuringApp / measured;
        state.counters["server_percent_parec"] = 100 * serverDuringParec / measured;
        state.counters["server_app_over_parec"]
            = serverDuringParec > 0 ? serverDuringApp / serverDuringParec : 0;
        for (const auto &[name, use] : threads)
            std::printf("app thread %s: %.2f ms and %.1f runs per second\n", name.constData(),
                        1000 * use.seconds / measured, use.runs / measured);
        std::printf("leanest capture of the same shape vs two parec: %.2f\n",
                    parec > 0 ? floor / parec : 0);
        std::printf("capture CPU ratio vs the leanest capture: %.2f\n",
                    floor > 0 ? app / floor : 0);
        std::printf("capture CPU ratio vs two parec: %.2f (load %s)\n", ratio,
                    qPrintable(loadAverage()));
    }
}

} // namespace

BENCHMARK(captureCost)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

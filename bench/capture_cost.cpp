// What listening costs: both tracks captured through the real capture service
// under the sound server of scripts/with-services, side by side in one run
// with two `parec` recording the same two sources in fragments of the same
// size, while a program plays into the fake speakers. Prints the processor
// time of the app and of the two `parec` (percent of one core), that of the
// sound server during each, and the ratios (goals: app ≤ 1.5 × parec, server
// during the app ≤ 1.2 × during parec). TESRANO_COST_SECONDS changes the 60
// seconds of each half.

#include "capture/AudioCaptureService.h"

#include "async/SystemClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <ctime>
#include <unistd.h>

namespace {

double measuredSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("TESRANO_COST_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 60.0;
}

// Processor seconds a process has used, from /proc.
double cpuOf(qint64 process)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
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

void captureCost(benchmark::State &state)
{
    const double seconds = measuredSeconds();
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
        played.write(QByteArray(qsizetype(48000 * 2 * (2 * seconds + 10)), '\1'));
        played.flush();
        QProcess player;
        player.setStandardInputFile(played.fileName());
        player.start(QStringLiteral("pacat"),
                     { QStringLiteral("--playback"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--channels=1"), QStringLiteral("--rate=48000"),
                       QStringLiteral("--raw") });
        player.waitForStarted();

        double app = 0;
        double serverDuringApp = 0;
        {
            SystemClock clock;
            AudioCaptureService service(clock);
            const ContentFilter everythingElse { ContentFilter::DisplayWithout {
                {}, { { QCoreApplication::applicationPid(), {}, {}, {} } } } };
            if (!QCoro::waitFor(
                    service.start({ Track::microphone, Track::system }, everythingElse))) {
                state.SkipWithError("capture did not start");
                return;
            }
            QObject reader;
            QObject::connect(&service.pipeline().events(), &AudioFrameStream::frameAdded, &reader,
                             [&service] {
                                 while (service.pipeline().events().take()) { }
                             });
            const double appStart = ownCpu();
            const double serverStart = cpuOf(server);
            wait(seconds);
            app = ownCpu() - appStart;
            serverDuringApp = cpuOf(server) - serverStart;
            QCoro::waitFor(service.stop());
        }

        // The same sources at the same fragment size: 2048 frames at the
        // server's 44.1 kHz is 46 ms.
        QProcess microphone;
        QProcess speakers;
        microphone.setStandardOutputFile(QProcess::nullDevice());
        speakers.setStandardOutputFile(QProcess::nullDevice());
        microphone.start(QStringLiteral("parec"),
                         { QStringLiteral("--device=@DEFAULT_SOURCE@"),
                           QStringLiteral("--latency-msec=46"), QStringLiteral("--raw") });
        speakers.start(QStringLiteral("parec"),
                       { QStringLiteral("--device=@DEFAULT_MONITOR@"),
                         QStringLiteral("--latency-msec=46"), QStringLiteral("--raw") });
        microphone.waitForStarted();
        speakers.waitForStarted();
        wait(0.5);
        const double parecStart = cpuOf(microphone.processId()) + cpuOf(speakers.processId());
        const double serverStart = cpuOf(server);
        wait(seconds);
        const double parec
            = cpuOf(microphone.processId()) + cpuOf(speakers.processId()) - parecStart;
        const double serverDuringParec = cpuOf(server) - serverStart;
        microphone.kill();
        speakers.kill();
        microphone.waitForFinished();
        speakers.waitForFinished();
        player.kill();
        player.waitForFinished();

        state.counters["app_percent"] = 100 * app / seconds;
        state.counters["parec_percent"] = 100 * parec / seconds;
        state.counters["app_over_parec"] = parec > 0 ? app / parec : 0;
        state.counters["server_percent_app"] = 100 * serverDuringApp / seconds;
        state.counters["server_percent_parec"] = 100 * serverDuringParec / seconds;
        state.counters["server_app_over_parec"]
            = serverDuringParec > 0 ? serverDuringApp / serverDuringParec : 0;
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

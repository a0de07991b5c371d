// The footprint of the running app, under the X server and sound server of
// scripts/with-services:
//   - peak resident memory of a first start of tesrano (the guide's welcome
//     with its example call playing) after 10 s, next to a minimal Qt Widgets
//     window started beside it, over three rounds, with its threads,
//     whether a graphics stack was loaded and its context switches over the
//     next 5 s while the clips play;
//   - peak resident memory of tesrano (guide complete, against a local
//     backend) after 10 s idle, next to a minimal Qt Widgets window;
//   - CPU time of tesrano over 60 s of listening to both tracks while audio
//     plays into the fake speakers and microphone, next to two `parec`
//     recording the same two sources at the same fragment size.
// Goals: memory ratios ≤ 2.5, CPU ratio ≤ 2.
//
// Run: scripts/with-services build/bench/app_footprint

#include "FakeBackend.h"
#include "StatusNotifierHost.h"

#include "backend/AuthService.h"
#include "backend/DeviceCredentials.h"
#include "store/Keychain.h"

#include "support/AppHome.h"
#include "support/EventLoopWait.h"

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <utility>

namespace {

constexpr double idleSeconds = 10;
constexpr double listeningSeconds = 60;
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

// User and system CPU time of a process so far, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList fields
        = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / double(sysconf(_SC_CLK_TCK));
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

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

QString run(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    waitFor(20, [&] { return process.state() == QProcess::NotRunning; });
    return QString::fromUtf8(process.readAllStandardOutput());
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

// A tone on the fake speakers and speech-like noise on the fake microphone.
QString writeSignal(const QTemporaryDir &home, double frequency)
{
    const QString path = home.filePath(QStringLiteral("signal-%1.raw").arg(frequency));
    QByteArray samples;
    const int rate = 48000;
    samples.resize(qsizetype(rate * (listeningSeconds + 5)) * 2);
    auto *data = reinterpret_cast<qint16 *>(samples.data());
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        data[i] = qint16(8000 * std::sin(2 * M_PI * frequency * double(i) / rate));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(samples);
    return path;
}

std::unique_ptr<QProcess> play(const QString &file, const QString &sink)
{
    auto player = std::make_unique<QProcess>();
    player->setStandardInputFile(file);
    player->start(QStringLiteral("pacat"),
                  { QStringLiteral("--playback"), QStringLiteral("--device=") + sink,
                    QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                    QStringLiteral("--rate=48000"), QStringLiteral("--channels=1") });
    return player;
}

std::unique_ptr<QProcess> record(const QString &source)
{
    auto recorder = std::make_unique<QProcess>();
    recorder->setStandardOutputFile(QProcess::nullDevice());
    // The app's own stream: 32-bit float at the source's own rate, 20 ms
    // fragments.
    recorder->start(QStringLiteral("parec"),
                    { QStringLiteral("--device=") + source, QStringLiteral("--format=float32le"),
                      QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"),
                      QStringLiteral("--latency-msec=20") });
    return recorder;
}

// Clicks a row of the app's status item menu over the session bus.
bool click(const QString &item, const QString &label)
{
    const QStringList call { QStringLiteral("call"),          QStringLiteral("--session"),
                             QStringLiteral("--dest"),        item,
                             QStringLiteral("--object-path"), QStringLiteral("/MenuBar"),
                             QStringLiteral("--method") };
    const QString layout = run(
        QStringLiteral("gdbus"),
        call
            + QStringList { QStringLiteral("com.canonical.dbusmenu.GetLayout"), QStringLiteral("0"),
                            QStringLiteral("int32 -1"), QStringLiteral("@as []") });
    const auto row = QRegularExpression(QStringLiteral("\\((\\d+), \\{[^}]*'label': <'")
                                        + QRegularExpression::escape(label) + QStringLiteral("'>"))
                         .match(layout);
    if (!row.hasMatch())
        return false;
    run(QStringLiteral("gdbus"),
        call
            + QStringList { QStringLiteral("com.canonical.dbusmenu.Event"), row.captured(1),
                            QStringLiteral("clicked"), QStringLiteral("<0>"),
                            QStringLiteral("0") });
    return true;
}

void appFootprint(benchmark::State &state)
{
    QTemporaryDir home;
    FakeBackend backend;
    backend.liveBehaviour().demoTranscript = true;
    QObject hostOwner;
    auto *host = new StatusNotifierHost(&hostOwner);
    if (!backend.listen() || !host->start()) {
        state.SkipWithError("no loopback port or no session bus");
        return;
    }
    const QString keychainService
        = QStringLiteral("com.tesrano.bench.") + QUuid::createUuid().toString(QUuid::Id128);
    QSettings().setValue(QStringLiteral("gateway.base"), backend.origin());
    {
        AuthService auth(Keychain(keychainService), false, {});
        const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
        if (!credentials || !QCoro::waitFor(auth.save(*credentials))) {
            state.SkipWithError("cannot sign in");
            return;
        }
    }

    const QProcessEnvironment env = appEnvironment(home, keychainService, backend.origin(), true);

    for (auto _ : state) {
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(TESRANO_APP), {});
        QProcess minimal;
        minimal.start(QStringLiteral(TESRANO_MINIMAL_WINDOW), {});
        waitFor(idleSeconds);
        const double appMiB = peakResidentMiB(app.processId());
        const double minimalMiB = peakResidentMiB(minimal.processId());
        stop(minimal);

        waitFor(10, [&] { return !host->items().isEmpty(); });
        const QString item = host->items().value(0);
        bool listening = false;
        waitFor(10,
                [&] { return !item.isEmpty() && click(item, QStringLiteral("Start listening")); });
        waitFor(30, [&] {
            FakeLiveConnection *live = backend.lastLiveConnection();
            return (listening = live && !live->receivedOfType(QStringLiteral("audio")).isEmpty());
        });
        if (!listening) {
            stop(app);
            state.SkipWithError("the app did not start listening");
            return;
        }

        auto tone = play(writeSignal(home, 440), QStringLiteral("tesrano_speakers"));
        auto voice = play(writeSignal(home, 220), QStringLiteral("tesrano_microphone"));
        auto speakersRecorder = record(QStringLiteral("tesrano_speakers.monitor"));
        auto microphoneRecorder = record(QStringLiteral("tesrano_microphone.monitor"));
        waitFor(1);
        const double appStart = cpuSeconds(app.processId());
        const double parecStart = cpuSeconds(speakersRecorder->processId())
            + cpuSeconds(microphoneRecorder->processId());
        waitFor(listeningSeconds);
        const double appCpu = cpuSeconds(app.processId()) - appStart;
        const double parecCpu = cpuSeconds(speakersRecorder->processId())
            + cpuSeconds(microphoneRecorder->processId()) - parecStart;
        for (auto *process :
             { tone.get(), voice.get(), speakersRecorder.get(), microphoneRecorder.get() })
            stop(*process);
        stop(app);

        state.counters["tesrano_peak_rss_MiB"] = appMiB;
        state.counters["minimal_window_peak_rss_MiB"] = minimalMiB;
        state.counters["rss_ratio"] = minimalMiB > 0 ? appMiB / minimalMiB : 0;
        state.counters["tesrano_listening_cpu_s"] = appCpu;
        state.counters["two_parec_cpu_s"] = parecCpu;
        state.counters["cpu_ratio"] = parecCpu > 0 ? appCpu / parecCpu : 0;
        std::printf("idle peak RSS: tesrano %.1f MiB, minimal window %.1f MiB, ratio %.2f (goal <= "
                    "2.5)\nlistening CPU over %.0f s: tesrano %.2f s, two parec %.2f s, ratio %.2f "
                    "(goal <= 2)\n",
                    appMiB, minimalMiB, minimalMiB > 0 ? appMiB / minimalMiB : 0.0,
                    listeningSeconds, appCpu, parecCpu, parecCpu > 0 ? appCpu / parecCpu : 0.0);
    }
    (void)QCoro::waitFor(Keychain(keychainService).remove(QStringLiteral("device-credential")));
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
            app.setProcessEnvironment(env);
            app.start(QStringLiteral(TESRANO_APP), {});
            QProcess minimal;
            minimal.start(QStringLiteral(TESRANO_MINIMAL_WINDOW), {});
            waitFor(idleSeconds);
            const double appMiB = peakResidentMiB(app.processId());
            const double minimalMiB = peakResidentMiB(minimal.processId());
            const int threads = threadCount(app.processId());
            const QStringList graphics = graphicsStack(app.processId());
            stop(minimal);
            // While the guide's clips play.
            const auto before = contextSwitches(app.processId());
            waitFor(switchSeconds);
            const auto after = contextSwitches(app.processId());
            stop(app);
            const double ratio = minimalMiB > 0 ? appMiB / minimalMiB : 0;
            worstRatio = std::max(worstRatio, ratio);
            std::printf(
                "first start, round %d (load %s): tesrano %.1f MiB, minimal window %.1f "
                "MiB, ratio %.2f (goal <= 2.5); %d threads; graphics stack: %s; context "
                "switches over %.0f s: %lld voluntary ones on the main thread, %lld in all\n",
                round + 1, qPrintable(loadAverage()), appMiB, minimalMiB, ratio, threads,
                graphics.isEmpty() ? "none" : qPrintable(graphics.join(u' ')), switchSeconds,
                after.first - before.first, after.second - before.second);
        }
    }
    state.counters["first_start_worst_rss_ratio"] = worstRatio;
}

BENCHMARK(firstStart)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(appFootprint)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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

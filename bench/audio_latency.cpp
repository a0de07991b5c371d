// Latency of the app's audio path: from a buffer's arrival in the sound
// server's capture callback, where it is stamped, to its frame being handed
// to the live speech socket. The app's own composition runs: the model with
// the real capture service, the live session's intake and the live gateway,
// signed in against the fake backend over loopback, with the panel showing
// the session, while a tone plays into the fake speakers for TESRANO_LATENCY_SECONDS (60). Prints
// the median, 99th percentile and worst case (goal: worst ≤ 100 ms) with the machine's load
// average, and what the main thread spent meanwhile. Run under scripts/with-services.

#include "FakeBackend.h"
#include "FakeServices.h"

#include "async/SystemClock.h"
#include "async/VirtualClock.h"
#include "backend/AuthService.h"
#include "model/AppModel.h"
#include "overlay/panel/AssistantPanel.h"
#include "shell/ProductionServices.h"
#include "support/LoadAverage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <unistd.h>
#include <vector>

namespace {

double captureSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("TESRANO_LATENCY_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 60.0;
}

QByteArray tone(double seconds)
{
    const auto count = qsizetype(seconds * 48000);
    QByteArray pcm(count * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    for (qsizetype i = 0; i < count; ++i)
        samples[i] = qint16(8000 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000));
    return pcm;
}

// Runs the event loop until `done` or the time is up, looking every 10 ms.
bool settle(const std::function<bool()> &done, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > timeoutMs)
            loop.quit();
    });
    look.start(10);
    if (!done())
        loop.exec();
    return done();
}

// Runs the event loop with nothing else to do for `ms`.
void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The live port the app makes, timing each frame as the intake hands it on.
// Frame times on the connection count from the capture origin, which the
// session takes when the backend has registered it; `origin` is stamped as
// the registration arrives, a little earlier, so a latency is never
// understated.
class TimedSpeech final : public LiveSpeechPort {
public:
    TimedSpeech(std::shared_ptr<LiveSpeechPort> inner, const Clock &clock,
                const std::atomic<double> &origin, std::vector<double> &latencies)
        : m_inner(std::move(inner)), m_clock(clock), m_origin(origin), m_latencies(latencies)
    {
    }

    QCoro::Task<std::expected<void, ServiceFailure>> connect(QString ticket, QUuid sessionID,
                                                             TrackSet sources) override
    {
        return m_inner->connect(std::move(ticket), sessionID, sources);
    }
    QCoro::Task<std::expected<void, QString>> send(std::vector<AudioFrame> frames) override
    {
        for (const AudioFrame &frame : frames)
            m_latencies.push_back(m_clock.uptime() - (m_origin + frame.timestamp));
        return m_inner->send(std::move(frames));
    }
    QCoro::Task<> pause() override { return m_inner->pause(); }
    QCoro::Task<std::expected<void, ServiceFailure>> resume() override { return m_inner->resume(); }
    QCoro::Task<> stop() override { return m_inner->stop(); }

private:
    std::shared_ptr<LiveSpeechPort> m_inner;
    const Clock &m_clock;
    const std::atomic<double> &m_origin;
    std::vector<double> &m_latencies;
};

// The main thread's processor seconds and the times it was switched to, from
// the scheduler's own count.
QList<QByteArray> mainThreadSchedule()
{
    QFile schedule(QStringLiteral("/proc/self/task/%1/schedstat").arg(getpid()));
    if (!schedule.open(QIODevice::ReadOnly))
        return {};
    return schedule.readAll().trimmed().split(' ');
}

double mainThreadCpu()
{
    return mainThreadSchedule().value(0).toDouble() / 1e9;
}

double mainThreadWakes()
{
    return mainThreadSchedule().value(2).toDouble();
}

void captureLatency(benchmark::State &state)
{
    const double seconds = captureSeconds();
    for (auto _ : state) {
        // The backend runs on a thread of its own, as a remote one would
        // cost the app's main thread nothing.
        QThread backendThread;
        backendThread.start();
        QObject anchor;
        anchor.moveToThread(&backendThread);
        const auto onBackend = [&anchor](auto work) {
            QMetaObject::invokeMethod(&anchor, work, Qt::BlockingQueuedConnection);
        };
        FakeBackend *backend = nullptr;
        bool listening = false;
        onBackend([&] {
            backend = new FakeBackend;
            listening = backend->listen();
        });
        const auto closeBackend = qScopeGuard([&] {
            onBackend([&] { delete backend; });
            backendThread.quit();
            backendThread.wait();
        });
        if (!listening) {
            state.SkipWithError("the fake backend did not listen");
            return;
        }
        QTemporaryDir directory;
        QSettings settings(directory.filePath(QStringLiteral("preferences.ini")),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("audioSetup.v1.complete"), true);
        settings.setValue(QStringLiteral("quickListeningConsent.v1"), true);
        settings.setValue(QStringLiteral("onboarding.v2.complete"), true);
        Keychain keychain(QStringLiteral("com.tesrano.bench.")
                          + QUuid::createUuid().toString(QUuid::WithoutBraces));
        SystemClock clock;
        // The connections' own limits, which the backend never lets run out.
        VirtualClock liveClock;
        std::atomic<double> origin = 0;
        std::vector<double> latencies;
        QObject::connect(
            backend, &FakeBackend::requestReceived, backend, [&](const FakeHttpRequest &request) {
                if (request.method == "POST" && request.path == QStringLiteral("/v1/sessions"))
                    origin = clock.uptime();
            });
        // The app's own services, with the desktop's shortcuts left alone, a
        // keychain service and a store folder of this run's own, and each
        // live connection timed.
        ProductionServices services(
            clock, keychain, settings,
            { .backendOrigin = backend->origin(),
              .storeRoot = directory.filePath(QStringLiteral("store")),
              .liveClock = &liveClock,
              .makeShortcuts = [] { return std::make_unique<FakeShortcuts>(); },
              .wrapLiveSpeech
              = [&](std::shared_ptr<LiveSpeechPort> live) -> std::shared_ptr<LiveSpeechPort> {
                  return std::make_shared<TimedSpeech>(std::move(live), clock, origin, latencies);
              } });
        {
            AuthService earlier(keychain, false, [] { return QDateTime::currentDateTimeUtc(); });
            earlier.setBaseURL(backend->origin());
            QJsonObject issued;
            onBackend([&] { issued = backend->issueCredentials(); });
            const auto credentials = DeviceCredentials::fromJson(issued);
            if (!credentials || !QCoro::waitFor(earlier.save(*credentials))) {
                state.SkipWithError("no keyring; run under scripts/with-services");
                return;
            }
        }
        FakeTaskbar taskbar;
        auto model = std::make_unique<AppModel>(
            AppModelEnvironment { clock, settings, services, taskbar });
        if (!settle([&] { return services.store() != nullptr; })) {
            state.SkipWithError("the store did not open");
            return;
        }
        // The panel shows the session as the app shows it, painting its
        // meters and transcript on the main thread.
        AssistantPanel panel(*model);
        panel.orderFront();
        model->toggleListening();
        if (!settle([&] { return model->phase() == SessionPhase::listening; })) {
            state.SkipWithError("the session did not start listening");
            return;
        }

        // The player reads its samples from a file: fed through a pipe from
        // here, the feeding would load the main thread that is measured.
        QTemporaryFile played;
        if (!played.open()) {
            state.SkipWithError("no room for the played samples");
            return;
        }
        played.write(tone(seconds + 2));
        played.flush();
        QProcess player;
        player.setStandardInputFile(played.fileName());
        player.start(QStringLiteral("pacat"),
                     { QStringLiteral("--playback"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--channels=1"), QStringLiteral("--rate=48000"),
                       QStringLiteral("--raw") });
        player.waitForStarted();
        // The first frames wait for the connection to open.
        wait(1000);
        latencies.clear();
        const double mainStart = mainThreadCpu();
        // How late a short timer fires tells how long the main thread was
        // held up by other work or by the machine.
        double mainHeldUp = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        double probeDue = clock.uptime() + 0.02;
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            const double now = clock.uptime();
            mainHeldUp = std::max(mainHeldUp, now - probeDue);
            probeDue = now + 0.02;
        });
        probe.start(20);
        const double wakesStart = mainThreadWakes();
        wait(int(seconds * 1000));
        const double mainCpu = mainThreadCpu() - mainStart;
        probe.stop();
        const double mainWakes = mainThreadWakes() - wakesStart;
        std::vector<double> measured = latencies;
        player.kill();
        player.waitForFinished();
        model->stop();
        settle([&] { return model->phase() == SessionPhase::completed; }, 20000);
        model.reset();
        liveClock.advance(3600);
        wait(500);
        (void)QCoro::waitFor(keychain.remove(QStringLiteral("device-credential")));

        if (measured.empty()) {
            state.SkipWithError("no frame reached the live socket");
            return;
        }
        std::sort(measured.begin(), measured.end());
        const double median = 1000 * measured[measured.size() / 2];
        const double p99 = 1000 * measured[measured.size() * 99 / 100];
        const double worst = 1000 * measured.back();
        state.counters["frames"] = double(measured.size());
        state.counters["median_ms"] = median;
        state.counters["p99_ms"] = p99;
        state.counters["worst_ms"] = worst;
        state.counters["main_ms_per_s"] = 1000 * mainCpu / seconds;
        state.counters["main_wakes_per_s"] = mainWakes / seconds;
        state.counters["main_held_up_ms"] = 1000 * mainHeldUp;
        std::printf("callback to live socket: median %.1f ms, p99 %.1f ms, worst %.1f ms over %zu "
                    "frames (load %s)\n",
                    median, p99, worst, measured.size(), qPrintable(loadAverage()));
        std::printf("main thread: %.2f ms per second, %.1f wakes per second, held up at most "
                    "%.1f ms\n",
                    1000 * mainCpu / seconds, mainWakes / seconds, 1000 * mainHeldUp);
        std::fflush(stdout);
    }
}

} // namespace

BENCHMARK(captureLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

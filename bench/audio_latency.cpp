// Latency of computer-audio capture: from a buffer leaving the sound server
// (its arrival in the capture callback, where it is stamped) to its frame
// being read from the pipeline's stream on the main thread, over a minute of
// capture of a tone played into the default sink. Run under
// scripts/with-services; TESRANO_LATENCY_SECONDS shortens or lengthens the
// capture.

#include "capture/AudioCaptureService.h"

#include "async/SystemClock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <numbers>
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

QCoro::Task<> readFrames(AudioFrameStream &stream, const Clock &clock,
                         std::vector<double> &latencies, const bool &done)
{
    while (!done) {
        const std::optional<AudioFrame> frame = co_await stream.next();
        if (!frame)
            co_return;
        latencies.push_back(clock.uptime() - frame->timestamp);
    }
}

void captureLatency(benchmark::State &state)
{
    const double seconds = captureSeconds();
    for (auto _ : state) {
        SystemClock clock;
        AudioCaptureService service(clock);
        const ContentFilter everythingElse { ContentFilter::DisplayWithout {
            {}, { { QCoreApplication::applicationPid(), {}, {}, {} } } } };
        const auto started = QCoro::waitFor(service.start({ Track::system }, everythingElse));
        if (!started) {
            state.SkipWithError(
                "computer-audio capture did not start; run under scripts/with-services");
            return;
        }
        QProcess player;
        player.start(QStringLiteral("pacat"),
                     { QStringLiteral("--playback"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--channels=1"), QStringLiteral("--rate=48000"),
                       QStringLiteral("--raw") });
        player.waitForStarted();
        player.write(tone(seconds + 1));
        player.closeWriteChannel();

        std::vector<double> latencies;
        bool done = false;
        auto reader = readFrames(service.pipeline().events(), clock, latencies, done);
        QEventLoop loop;
        QTimer::singleShot(int(seconds * 1000), &loop, [&] {
            done = true;
            loop.quit();
        });
        loop.exec();
        player.kill();
        player.waitForFinished();
        QCoro::waitFor(service.stop());

        std::sort(latencies.begin(), latencies.end());
        if (latencies.empty()) {
            state.SkipWithError("no frames arrived");
            return;
        }
        state.counters["frames"] = double(latencies.size());
        state.counters["median_ms"] = 1000 * latencies[latencies.size() / 2];
        state.counters["p99_ms"] = 1000 * latencies[latencies.size() * 99 / 100];
        state.counters["worst_ms"] = 1000 * latencies.back();
    }
}

} // namespace

BENCHMARK(captureLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

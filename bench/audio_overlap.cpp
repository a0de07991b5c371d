// Two programs playing at once, as a call beside another program's sound:
// two tones played by `pacat` into the default sink, overlapping for
// TESRANO_OVERLAP_SECONDS (30), captured as the computer-audio track through
// the real capture service with every program but this one chosen, under the
// sound server this runs on (scripts/with-services; PulseAudio or PipeWire).
// Prints the seconds of audio the track carried per second (goal: 1.00 ±
// 0.02) and the share of 10 ms blocks that hold each tone (goal: all).

#include "SignalAnalysis.h"
#include "SignalPlayer.h"

#include "capture/AudioCaptureService.h"

#include "async/SystemClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr double toneA = 440;
constexpr double toneB = 1250;

double overlapSeconds()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("TESRANO_OVERLAP_SECONDS").toDouble(&ok);
    return ok && seconds > 0 ? seconds : 30.0;
}

void wait(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

QString serverName()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), { QStringLiteral("info") });
    info.waitForFinished();
    for (const QByteArray &line : info.readAllStandardOutput().split('\n')) {
        if (line.startsWith("Server Name: "))
            return QString::fromUtf8(line.mid(13));
    }
    return {};
}

void audioOverlap(benchmark::State &state)
{
    const QString server = serverName();
    if (server.isEmpty()) {
        state.SkipWithError("no sound server; run under scripts/with-services");
        return;
    }
    const double seconds = overlapSeconds();
    for (auto _ : state) {
        SystemClock clock;
        AudioCaptureService service(clock);
        const ContentFilter everyProgram { ContentFilter::DisplayWithout {
            {}, { { QCoreApplication::applicationPid(), {}, {}, {} } } } };
        if (!QCoro::waitFor(service.start({ Track::system }, everyProgram))) {
            state.SkipWithError("capture did not start");
            return;
        }
        std::vector<AudioFrame> frames;
        QObject reader;
        QObject::connect(&service.pipeline().events(), &AudioFrameStream::frameAdded, &reader, [&] {
            while (auto frame = service.pipeline().events().take())
                frames.push_back(std::move(*frame));
        });
        const QString sink = QStringLiteral("@DEFAULT_SINK@");
        auto a = SignalPlayer::playSamples(sink, sine(toneA, 0.3, seconds + 4, 48000), 48000);
        wait(0.15);
        auto b = SignalPlayer::playSamples(sink, sine(toneB, 0.3, seconds + 4, 48000), 48000);
        const double from = clock.uptime() + 2;
        const double to = from + seconds;
        wait(seconds + 2.5);
        QCoro::waitFor(service.stop());
        a->end();
        b->end();

        const double perSecond = SignalAnalysis::audioPerSecond(frames, Track::system, from, to);
        std::vector<AudioFrame> within;
        for (const AudioFrame &frame : frames) {
            if (frame.track == Track::system && frame.timestamp >= from && frame.timestamp <= to)
                within.push_back(frame);
        }
        const std::vector<qint16> samples = SignalAnalysis::samplesOf(within);
        const double shareA = SignalAnalysis::toneShare(samples, toneA, 24000, 240, 0.15);
        const double shareB = SignalAnalysis::toneShare(samples, toneB, 24000, 240, 0.15);
        std::printf("%s: %.3f s of audio per second; 10 ms blocks holding %g Hz %.1f %%, "
                    "%g Hz %.1f %%\n",
                    qPrintable(server), perSecond, toneA, 100 * shareA, toneB, 100 * shareB);
        state.counters["audio_per_second"] = perSecond;
        state.counters["blocks_with_a_percent"] = 100 * shareA;
        state.counters["blocks_with_b_percent"] = 100 * shareB;
    }
}

} // namespace

BENCHMARK(audioOverlap)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Two, three and five programs playing at once, as a call beside a browser
// tab and a chat's notifications: one tone per program played by `pacat`
// into the default sink, overlapping for TESRANO_OVERLAP_SECONDS (30),
// captured as the computer-audio track through the real capture service
// with every program but this one chosen, under the sound server this runs
// on (scripts/with-services; PulseAudio or PipeWire). Prints the seconds of
// audio the track carried per second (goal: 1.00 ± 0.02) and the share of
// 10 ms blocks that hold each program's tone, of all and of those where any
// program sounds (goal: at least 99 %).

#include "SignalAnalysis.h"
#include "SignalPlayer.h"

#include "capture/audio/AudioCaptureService.h"

#include "async/SystemClock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

namespace {

// Whole cycles in a 10 ms block, so that each tone is measured apart from
// the others; quiet enough that five together never clip.
constexpr std::array tones { 500.0, 900.0, 1300.0, 1900.0, 2700.0 };
constexpr double playedLevel = 0.15;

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
        const auto programs = std::size_t(state.range(0));
        std::vector<std::unique_ptr<SignalPlayer>> players;
        for (std::size_t i = 0; i < programs; ++i) {
            if (i > 0)
                wait(0.15);
            players.push_back(SignalPlayer::playSamples(
                sink, sine(tones[i], playedLevel, seconds + 4, 48000), 48000));
        }
        const double from = clock.uptime() + 2;
        const double to = from + seconds;
        wait(seconds + 2.5);
        QCoro::waitFor(service.stop());
        for (const auto &player : players)
            player->end();

        const double perSecond = SignalAnalysis::audioPerSecond(frames, Track::system, from, to);
        std::vector<AudioFrame> within;
        for (const AudioFrame &frame : frames) {
            if (frame.track == Track::system && frame.timestamp >= from && frame.timestamp <= to)
                within.push_back(frame);
        }
        const std::vector<qint16> samples = SignalAnalysis::samplesOf(within);
        // Each program's share of all blocks, and of those where any program
        // sounds: a player or server held up under load plays pauses into
        // every program alike.
        const std::vector<double> sounding = SignalAnalysis::toneSharesWhileSounding(
            samples, std::span(tones).first(programs), 24000, 240, playedLevel / 3);
        std::printf("%s, %zu programs: %.3f s of audio per second; 10 ms blocks holding",
                    qPrintable(server), programs, perSecond);
        double fewest = 1;
        for (std::size_t i = 0; i < programs; ++i) {
            const double share
                = SignalAnalysis::toneShare(samples, tones[i], 24000, 240, playedLevel / 3);
            fewest = std::min(fewest, sounding[i]);
            std::printf(" %g Hz %.1f %% (%.1f %% while sounding)", tones[i], 100 * share,
                        100 * sounding[i]);
        }
        std::printf("\n");
        state.counters["audio_per_second"] = perSecond;
        state.counters["fewest_sounding_blocks_percent"] = 100 * fewest;
    }
}

} // namespace

BENCHMARK(audioOverlap)->Arg(2)->Arg(3)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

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

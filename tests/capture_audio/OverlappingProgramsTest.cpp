#include "FrameCollector.h"
#include "SignalAnalysis.h"
#include "SignalPlayer.h"

#include "capture/AudioCaptureService.h"

#include "async/SystemClock.h"

#include <QCoreApplication>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <cstdio>

using namespace SignalAnalysis;

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");
constexpr double toneA = 440;
constexpr double toneB = 1250;
constexpr int trackRate = 24000;
// 10 ms of the track.
constexpr std::size_t block = 240;

// Every program but this app: each playback stream is recorded on its own.
ContentFilter everyProgram()
{
    const ShareableApplication self { QCoreApplication::applicationPid(), QStringLiteral("Tesrano"),
                                      QString(), QString() };
    return ContentFilter { ContentFilter::DisplayWithout { ShareableDisplay {}, { self } } };
}

} // namespace

// A call and another program playing at the same time: the track carries
// both, each wherever it sounds, and as much audio as time passes, however
// the server spaces the deliveries of the two recordings.
TEST(OverlappingProgramsTest, twoProgramsPlayingAtOnceAreMixedInRealTime)
{
    SystemClock clock;
    AudioCaptureService service(clock);
    ASSERT_TRUE(QCoro::waitFor(service.start({ Track::system }, everyProgram())));
    FrameCollector collector(service.pipeline().events());

    auto a = SignalPlayer::playSamples(speakers, sine(toneA, 0.3, 34, 48000), 48000);
    QThread::msleep(150);
    auto b = SignalPlayer::playSamples(speakers, sine(toneB, 0.3, 34, 48000), 48000);
    // Both play from here on; the first seconds, while the recordings start,
    // and the last are left out.
    const double from = clock.uptime() + 2;
    const double to = from + 30;
    ASSERT_TRUE(waitUntil([&] { return clock.uptime() > to + 0.5; }, 40000));
    const std::vector<AudioFrame> frames = collector.frames();
    QCoro::waitFor(service.stop());
    a->end();
    b->end();

    const double perSecond = audioPerSecond(frames, Track::system, from, to);
    std::vector<AudioFrame> within;
    for (const AudioFrame &frame : frames) {
        if (frame.track == Track::system && frame.timestamp >= from && frame.timestamp <= to)
            within.push_back(frame);
    }
    const std::vector<qint16> samples = samplesOf(within);
    const double shareA = toneShare(samples, toneA, trackRate, block, 0.15);
    const double shareB = toneShare(samples, toneB, trackRate, block, 0.15);
    std::printf("audio per second %.3f; 10 ms blocks holding %g Hz %.1f %%, %g Hz %.1f %%\n",
                perSecond, toneA, 100 * shareA, toneB, 100 * shareB);

    EXPECT_NEAR(perSecond, 1.0, 0.02);
    EXPECT_GT(double(samples.size()) / trackRate, 28.0);
    // A moment's hold-up of a loaded machine may cost a block or two.
    EXPECT_GE(shareA, 0.97);
    EXPECT_GE(shareB, 0.97);
}

#include "FrameCollector.h"
#include "ServerControl.h"
#include "SignalAnalysis.h"
#include "SignalPlayer.h"
#include "StreamWitness.h"

#include "capture/audio/AudioCaptureService.h"

#include "async/SystemClock.h"

#include <QCoreApplication>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

using namespace SignalAnalysis;

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");
constexpr int trackRate = 24000;
// 10 ms of the track.
constexpr std::size_t block = 240;
// Whole cycles in a block, so each tone is measured apart from the others;
// quiet enough that five together never clip.
constexpr std::array tones { 500.0, 900.0, 1300.0, 1900.0, 2700.0 };
constexpr double playedLevel = 0.15;
// How long all programs play together, measured.
constexpr double overlapSeconds = 20;
// How much of a program the server may hold up for longer than the mix
// waits while they play, on a loaded machine.
constexpr double heldUpSeconds = 1.5;

// Every program but this app: each playback stream is recorded on its own.
ContentFilter everyProgram()
{
    const ShareableApplication self { QCoreApplication::applicationPid(), QStringLiteral("Tesrano"),
                                      QString(), QString() };
    return ContentFilter { ContentFilter::DisplayWithout { ShareableDisplay {}, { self } } };
}

// The computer-audio track while several programs play at once, each
// starting a little after the one before as programs do; the first seconds,
// while the recordings start, and the last are left out.
struct Overlap {
    std::vector<qint16> samples;
    double perSecond = 0;
    // What each program sounded, when witnessed.
    std::vector<std::vector<qint16>> sounded;
};

Overlap captureWhilePlaying(const std::vector<QByteArray> &programs, int rate,
                            bool witnessed = false)
{
    SystemClock clock;
    AudioCaptureService service(clock);
    EXPECT_TRUE(QCoro::waitFor(service.start({ Track::system }, everyProgram())));
    FrameCollector collector(service.pipeline().events());
    std::vector<std::unique_ptr<SignalPlayer>> players;
    std::vector<std::unique_ptr<StreamWitness>> witnesses;
    for (const QByteArray &program : programs) {
        if (!players.empty())
            QThread::msleep(150);
        players.push_back(SignalPlayer::playSamples(speakers, program, rate));
        if (!witnessed)
            continue;
        const qint64 process = players.back()->processID();
        EXPECT_TRUE(
            waitUntil([process] { return ServerControl::playbackOf(process).has_value(); }));
        witnesses.push_back(std::make_unique<StreamWitness>(
            speakers, ServerControl::playbackOf(process).value_or(0), trackRate));
    }
    const double from = clock.uptime() + 2;
    const double to = from + overlapSeconds;
    EXPECT_TRUE(waitUntil([&] { return clock.uptime() > to + 0.5; }, 40000));
    const std::vector<AudioFrame> frames = collector.frames();
    QCoro::waitFor(service.stop());
    Overlap overlap;
    for (const auto &witness : witnesses)
        overlap.sounded.push_back(witness->finish());
    for (const auto &player : players)
        player->end();

    std::vector<AudioFrame> within;
    for (const AudioFrame &frame : frames) {
        if (frame.track == Track::system && frame.timestamp >= from && frame.timestamp <= to)
            within.push_back(frame);
    }
    overlap.samples = samplesOf(within);
    overlap.perSecond = audioPerSecond(frames, Track::system, from, to);
    return overlap;
}

class OverlappingProgramsTest : public testing::TestWithParam<std::size_t> { };

} // namespace

// A call, a browser tab and a chat's notifications playing at the same time:
// the track carries every one of them wherever it sounds, and as much audio
// as time passes, however the server spaces the deliveries of the
// recordings.
TEST_P(OverlappingProgramsTest, everyProgramPlayingAtOnceIsInTheTrack)
{
    const std::size_t count = GetParam();
    std::vector<QByteArray> programs;
    for (std::size_t i = 0; i < count; ++i)
        programs.push_back(
            sine(tones[i], playedLevel, overlapSeconds + 4 + 0.15 * double(count), 48000));
    const Overlap overlap = captureWhilePlaying(programs, 48000);

    const std::vector<double> shares = toneSharesWhileSounding(
        overlap.samples, std::span(tones).first(count), trackRate, block, playedLevel / 3);
    std::printf("%zu programs: audio per second %.3f; of the 10 ms blocks where they sound, "
                "holding",
                count, overlap.perSecond);
    for (std::size_t i = 0; i < count; ++i)
        std::printf(" %g Hz %.1f %%", tones[i], 100 * shares[i]);
    std::printf("\n");

    EXPECT_NEAR(overlap.perSecond, 1.0, 0.02);
    EXPECT_GT(double(overlap.samples.size()) / trackRate, overlapSeconds - 2);
    // A program held back loses a fifth of the blocks or more. A server
    // held up on a loaded machine for longer than the mix waits costs every
    // program a block or two alike; the bench holds the goal of 99 %.
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_GE(shares[i], 0.97) << tones[i] << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Programs, OverlappingProgramsTest, testing::Values(2, 3, 5),
                         [](const auto &info) { return std::to_string(info.param) + "Programs"; });

// Three programs sounding alike, told apart by the shape of their sound:
// every 10 ms of each lands in the track once, where it played. Each is
// measured against what it sounded, recorded beside the app by the server's
// own client: a server held up under load plays pauses into a program,
// which every recording of it holds.
TEST(OverlappingNoiseTest, everyStretchOfThreeProgramsLandsOnceWhereItPlayed)
{
    std::vector<QByteArray> programs;
    for (unsigned seed = 1; seed <= 3; ++seed)
        programs.push_back(noise(seed, 0.17, overlapSeconds + 5, trackRate));
    const Overlap overlap = captureWhilePlaying(programs, trackRate, true);
    EXPECT_NEAR(overlap.perSecond, 1.0, 0.02);
    ASSERT_EQ(overlap.sounded.size(), programs.size());

    // A stretch out of place by more than the longest delivery period
    // (2048 frames at 48 kHz) is one the mix put in the wrong place.
    const std::size_t period = trackRate * 45 / 1000;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const BlockPlacement placement
            = placeBlocks(overlap.samples, overlap.sounded[i], block, 2 * period, period);
        std::printf("program %zu: %zu blocks, %zu found, %zu in place, %zu repeated\n", i + 1,
                    placement.blocks, placement.found, placement.inPlace, placement.repeated);
        EXPECT_GT(placement.blocks, std::size_t(overlapSeconds * 90));
        // A recording held back loses a third of its program or more, and
        // sets much of what comes out of place. A server held up for longer
        // than the mix waits, as on a loaded two-processor machine, costs a
        // program what came too late, and places what follows anew until its
        // recording catches up.
        const double heldUp = heldUpSeconds / overlapSeconds;
        EXPECT_GE(double(placement.found) / double(placement.blocks), 1 - heldUp)
            << "program " << i + 1;
        EXPECT_GE(placement.inPlaceShare(), 1 - 2 * heldUp) << "program " << i + 1;
        // A single block found twice was seen now and then on either server
        // on a loaded machine and is not yet explained; a mix that places
        // deliveries twice repeats many.
        EXPECT_LE(placement.repeated, 1u) << "program " << i + 1;
    }
}

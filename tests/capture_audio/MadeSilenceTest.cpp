/*
 * Checks what a running capture does once its recordings stop delivering. Each case starts the
 * service, optionally with a tone playing, waits for frames to flow, then suspends the sink,
 * freezes the server or changes nothing. It then counts the buffers that still arrive in a fixed
 * window and notes whether and when a failure is told.
 */
#include "FrameCollector.h"
#include "PromptSink.h"
#include "SignalPlayer.h"
#include "SoundServer.h"

#include "capture/audio/AudioCaptureService.h"

#include "async/SystemClock.h"

#include <QCoreApplication>
#include <QThread>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <pulse/def.h>

#include <optional>

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");

ContentFilter everyProgram()
{
    const ShareableApplication self { QCoreApplication::applicationPid(), QStringLiteral("Tesrano"),
                                      QString(), QString() };
    return ContentFilter { ContentFilter::DisplayWithout { ShareableDisplay {}, { self } } };
}

// What stops the recordings' deliveries.
enum class Stop { nothing, sinkSuspended, serverFrozen };

struct SilenceCase {
    const char *name;
    bool programPlays;
    Stop stop;
    // Whether the capture tells that the recordings stalled.
    bool stallTold;
};

class MadeSilenceTest : public testing::TestWithParam<SilenceCase> {
protected:
    // Runs even when a failed assertion leaves the test early, so the sink doesn't stay suspended
    // for the tests that follow.
    void TearDown() override
    {
        if (GetParam().stop == Stop::sinkSuspended)
            sound_server::suspendSink(speakers, false);
    }

    PromptSink speakersPrompt { speakers };
};

} // namespace

// While nothing is delivered the track carries silence of its own, at the
// pace of the recordings: a buffer per period, not hundreds. A program whose
// recording stops delivering under that silence is a stall and is told;
// silence with no program playing is what the computer plays.
TEST_P(MadeSilenceTest, silenceKeepsThePeriodsPaceAndAStallIsTold)
{
    const SilenceCase &silence = GetParam();
    if (silence.stop == Stop::sinkSuspended && silence.programPlays
        && sound_server::kind() == sound_server::Kind::pipeWire)
        GTEST_SKIP() << "PipeWire keeps a sink that a stream plays on running when asked to "
                        "suspend it";
    std::unique_ptr<SignalPlayer> player;
    // The tone lasts 20 seconds because it must outlast all the waits below, which can add up to
    // nearly 14. If it ended sooner, the stall would become plain silence.
    if (silence.programPlays)
        player = SignalPlayer::playSamples(speakers, sine(440, 0.3, 20, 48000), 48000);
    SystemClock clock;
    AudioCaptureService service(clock);
    ASSERT_TRUE(QCoro::waitFor(service.start({ Track::system }, everyProgram())));
    std::optional<AudioSourceFailure> told;
    service.onFailure = [&told](const AudioSourceFailure &failure) { told = failure; };
    FrameCollector collector(service.pipeline().events());
    // Frames must be flowing before the deliveries are stopped, or a slow start could pass for a
    // stall.
    ASSERT_TRUE(waitUntil([&] { return !collector.frames().empty(); }));
    QThread::msleep(1000);
    std::optional<sound_server::Freeze> freeze;
    if (silence.stop == Stop::sinkSuspended) {
        ASSERT_TRUE(sound_server::suspendSink(speakers, true));
    } else if (silence.stop == Stop::serverFrozen) {
        freeze.emplace();
        ASSERT_TRUE(freeze->began());
    }
    // The first 0.3 seconds are left out of the count, as buffers recorded before the stop may
    // still be arriving.
    const double silentFrom = clock.uptime() + 0.3;
    waitUntil([&] { return clock.uptime() > silentFrom + 2.5; });
    // Read about 2.8 seconds after the stop, just short of the three seconds after which a stall
    // is told.
    const bool toldEarly = told.has_value();
    // Cases without a stall wait out the full five seconds here, which shows that no failure comes
    // late either.
    waitUntil([&] { return told.has_value(); }, 5000);
    const std::vector<AudioFrame> frames = collector.frames();
    // The freeze ends before the service and the player are shut down, as both deal with the
    // server.
    freeze.reset();
    QCoro::waitFor(service.stop());
    if (player)
        player->end();

    // 2048 frames of the server's 48 kHz make 23.4 buffers a second.
    int buffers = 0;
    for (const AudioFrame &frame : frames) {
        if (frame.timestamp >= silentFrom && frame.timestamp < silentFrom + 2.5)
            ++buffers;
    }
    // Over 2.5 seconds the expected pace gives about 58 buffers; the bounds accept 38 to 75,
    // leaving room for a loaded machine.
    EXPECT_GE(buffers / 2.5, 15.0);
    EXPECT_LE(buffers / 2.5, 30.0);
    EXPECT_FALSE(toldEarly) << "a stall is told after three seconds, not before";
    EXPECT_EQ(told.has_value(), silence.stallTold);
    if (told && silence.stallTold) {
        EXPECT_EQ(told->domain, QStringLiteral("org.pulseaudio"));
        EXPECT_EQ(told->code, PA_ERR_TIMEOUT);
    }
}

// The first and third rows suspend the sink alike and differ only in whether a program plays,
// which alone decides if a stall is expected.
INSTANTIATE_TEST_SUITE_P(
    Silence, MadeSilenceTest,
    testing::Values(
        SilenceCase { "aSuspendedSinkUnderAPlayingProgram", true, Stop::sinkSuspended, true },
        SilenceCase { "theServerFrozenUnderAPlayingProgram", true, Stop::serverFrozen, true },
        SilenceCase { "aSuspendedSinkWithNothingPlaying", false, Stop::sinkSuspended, false },
        SilenceCase { "nothingPlaying", false, Stop::nothing, false }),
    [](const testing::TestParamInfo<SilenceCase> &info) { return info.param.name; });

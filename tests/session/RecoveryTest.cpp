#include "SessionFixture.h"

namespace {

const QString restarting = QStringLiteral("Reconnecting computer audio…");

TEST(ComputerAudioRecovery, RestartsTwiceWithinAMinuteAndPausesOnTheThirdFailure)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start(true);

    for (int granted = 0; granted < 2; ++granted) {
        model->failComputerAudio(PulseAudioError::connectionTerminated);
        EXPECT_TRUE(model->recoveringComputerAudio());
        EXPECT_EQ(model->listeningMessage(), restarting);
        fixture.clock.advance(0.2);
        EXPECT_EQ(fixture.services.capture->restarts.size(), std::size_t(granted));
        fixture.clock.advance(0.05);
        ASSERT_EQ(fixture.services.capture->restarts.size(), std::size_t(granted + 1));
        EXPECT_EQ(fixture.services.capture->restarts.back(), QStringLiteral("display"));
        EXPECT_FALSE(model->recoveringComputerAudio());
        EXPECT_EQ(model->listeningMessage(), QString());
        EXPECT_EQ(model->phase(), SessionPhase::listening);
        EXPECT_FALSE(model->liveSession().recovering());
        fixture.clock.advance(10);
    }

    model->failComputerAudio(PulseAudioError::connectionTerminated);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(),
              QStringLiteral("Computer audio stopped (PulseAudio error 11). Press "
                             "audio to reconnect."));
    EXPECT_FALSE(model->recoveringComputerAudio());
    EXPECT_EQ(model->listeningMessage(), QString());
    EXPECT_EQ(fixture.services.capture->restarts.size(), 2u);
    EXPECT_EQ(fixture.live(0).pauses, 1);
}

TEST(ComputerAudioRecovery, BudgetGrantsAgainOnceTheMinuteHasPassed)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->failComputerAudio(PulseAudioError::io);
    fixture.clock.advance(1);
    model->failComputerAudio(PulseAudioError::io);
    fixture.clock.advance(60);
    model->failComputerAudio(PulseAudioError::io);
    fixture.clock.advance(1);
    EXPECT_EQ(fixture.services.capture->restarts.size(), 3u);
    EXPECT_EQ(model->phase(), SessionPhase::listening);
}

TEST(ComputerAudioRecovery, StreamStoppedByTheUserPausesAtOnce)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->failComputerAudio(PulseAudioError::killed);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(
        model->error(),
        QStringLiteral("Computer audio was stopped in the sound settings. Press audio to resume."));
    EXPECT_TRUE(fixture.services.capture->restarts.empty());
    EXPECT_EQ(fixture.live(0).pauses, 1);
}

TEST(ComputerAudioRecovery, StoppedByTheUserIsToldInArabic)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->setLocale(QStringLiteral("ar"));
    model->start();
    model->failComputerAudio(PulseAudioError::killed);
    EXPECT_EQ(model->error(),
              QStringLiteral("تم إيقاف صوت الكمبيوتر في إعدادات الصوت. اضغط الصوت للاستئناف."));
}

TEST(ComputerAudioRecovery, FailedRestartSpendsItsClaimAndTheBudgetEndsTheAttempts)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    fixture.services.capture->restartResults
        = { std::unexpected(ServiceFailure::withMessage(QStringLiteral("no device"))),
            std::unexpected(ServiceFailure::withMessage(QStringLiteral("no device"))) };
    model->failComputerAudio(PulseAudioError::noEntity);
    fixture.clock.advance(1);
    EXPECT_EQ(fixture.services.capture->restarts.size(), 2u);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(),
              QStringLiteral("Computer audio stopped (PulseAudio error 5). Press "
                             "audio to reconnect."));
}

TEST(ComputerAudioRecovery, PauseDuringTheWaitEndsTheRecoverySilently)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->failComputerAudio(PulseAudioError::timeout);
    model->pause();
    EXPECT_FALSE(model->recoveringComputerAudio());
    fixture.clock.advance(1);
    EXPECT_TRUE(fixture.services.capture->restarts.empty());
    EXPECT_FALSE(model->error());
    EXPECT_EQ(model->phase(), SessionPhase::paused);
}

TEST(ComputerAudioRecovery, RestartCancelledBecauseItsRunEndedEndsTheRecoverySilently)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    fixture.services.capture->restartResults = { std::unexpected(ServiceFailure::cancellation()) };
    model->failComputerAudio(PulseAudioError::connectionTerminated);
    fixture.clock.advance(1);
    EXPECT_EQ(fixture.services.capture->restarts.size(), 1u);
    EXPECT_FALSE(model->recoveringComputerAudio());
    EXPECT_FALSE(model->liveSession().recovering());
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    EXPECT_FALSE(model->error());
    EXPECT_EQ(fixture.live(0).pauses, 0);
}

TEST(ComputerAudioRecovery, FailuresOutsideListeningOrDuringARecoveryAreIgnored)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    fixture.services.capture->startGate = closedGate();
    model->start();
    model->failComputerAudio(PulseAudioError::timeout);
    EXPECT_FALSE(model->recoveringComputerAudio());
    fixture.services.capture->startGate->open();

    model->failComputerAudio(PulseAudioError::timeout);
    model->failComputerAudio(PulseAudioError::killed);
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    fixture.clock.advance(1);
    EXPECT_EQ(fixture.services.capture->restarts.size(), 1u);
    EXPECT_FALSE(model->error());
}

TEST(ComputerAudioRecovery, RequestedAnswerIsAskedAgainAfterTheRecovery)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->setAnswerCheckInProgress(true);
    model->failComputerAudio(PulseAudioError::timeout);
    fixture.clock.advance(0.25);
    EXPECT_EQ(model->count(QStringLiteral("answerNow")), 1);

    model->setAnswerCheckInProgress(true);
    model->failComputerAudio(PulseAudioError::killed);
    EXPECT_EQ(model->count(QStringLiteral("answerNow")), 2);
}

TEST(ComputerAudioRecovery, TranscriptTextKeepsTheRecoveryMessage)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->failComputerAudio(PulseAudioError::timeout);
    fixture.live(0).event(transcriptEvent(QStringLiteral("Go on"), false));
    EXPECT_EQ(model->listeningMessage(), restarting);
}

// A quarter second of frames: the microphone's always, the computer audio's
// while it still arrives.
void hearFor(SessionFixture &fixture, double seconds, bool computerAudio)
{
    for (double heard = 0; heard < seconds; heard += 0.25) {
        const double at = fixture.clock.uptime();
        fixture.services.capture->deliver(
            AudioFrame(Track::microphone, 0, at, QByteArray(12000, '\0')));
        if (computerAudio)
            fixture.services.capture->deliver(
                AudioFrame(Track::system, 0, at, QByteArray(12000, '\0')));
        fixture.clock.advance(0.25);
    }
}

TEST(ComputerAudioStall, ComputerAudioThatStopsWhileTheMicrophoneGoesOnIsToldAndRestarted)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    hearFor(fixture, 5, true);
    EXPECT_TRUE(fixture.services.capture->restarts.empty());

    // Told within a second after the bound, not before it. The last frame of
    // computer audio came a step ago.
    double silent = 0.25;
    while (model->listeningMessage() != restarting
           && silent <= LiveSession::computerAudioStallSeconds + 1) {
        hearFor(fixture, 0.25, false);
        silent += 0.25;
    }
    ASSERT_EQ(model->listeningMessage(), restarting);
    EXPECT_GT(silent, LiveSession::computerAudioStallSeconds);
    EXPECT_TRUE(fixture.services.capture->restarts.empty());
    hearFor(fixture, 0.25, false);
    ASSERT_EQ(fixture.services.capture->restarts.size(), 1u);
    EXPECT_EQ(model->phase(), SessionPhase::listening);

    // Restarted, it delivers again, and the watch starts over.
    hearFor(fixture, 10, true);
    EXPECT_EQ(fixture.services.capture->restarts.size(), 1u);
    EXPECT_EQ(model->listeningMessage(), QString());
    EXPECT_EQ(model->phase(), SessionPhase::listening);
}

TEST(ComputerAudioStall, ComputerAudioThatStaysAwayUsesTheBudgetAndThenPausesWithTheMessage)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    hearFor(fixture, 2, true);
    hearFor(fixture, 20, false);
    EXPECT_EQ(fixture.services.capture->restarts.size(), 2u);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(),
              QStringLiteral("Computer audio stopped (PulseAudio error 8). Press audio to "
                             "reconnect."));
    EXPECT_EQ(fixture.live(0).pauses, 1);
}

TEST(ComputerAudioStall, ComputerAudioThatIsNotCapturedIsNotWaitedFor)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->setSystemAudio(false);
    model->start();
    hearFor(fixture, 20, false);
    EXPECT_TRUE(fixture.services.capture->restarts.empty());
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    EXPECT_EQ(model->listeningMessage(), QString());
}

} // namespace

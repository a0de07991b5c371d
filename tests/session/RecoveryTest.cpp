/*
 * Drives a live session through the loss of its computer audio or microphone and checks what the
 * user is told, what is restarted and when the session pauses. A track fails either by a reported
 * PulseAudio error or by its frames staying away, and both lead into the same recovery: a message,
 * a short wait, then a restart. Restarts draw on a budget of two a minute, after which the session
 * pauses with an error. A fake capture counts the restarts and hands out their queued results, and
 * nothing moves until the test advances the fixture's clock, so results must be queued before the
 * advance that uses them.
 */
#include "CaseName.h"
#include "SessionFixture.h"

namespace {

// Shown while computer audio recovers, and also while both tracks recover together, when it takes
// the place of the microphone's message.
const QString restarting = QStringLiteral("Reconnecting computer audio…");

TEST(ComputerAudioRecovery, RestartsTwiceWithinAMinuteAndPausesOnTheThirdFailure)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start(true);

    // Each round fails once and recovers once. The counter is also the number of restarts made
    // before the round, which is what the checks on restarts.size() rely on.
    for (int granted = 0; granted < 2; ++granted) {
        model->failComputerAudio(PulseAudioError::connectionTerminated);
        EXPECT_TRUE(model->recoveringComputerAudio());
        EXPECT_EQ(model->listeningMessage(), restarting);
        // The restart waits a quarter of a second. At 0.2 seconds the count is still granted, and
        // 0.05 seconds later it is granted + 1: in the second round 1, then 2.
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

    // The failures come at 0, 10.25 and 20.5 seconds, all within one minute. The third finds the
    // budget spent, so the session pauses in the same call, without a wait or another restart.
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
    // The third failure comes at 61 seconds. The first claim is then more than a minute old and no
    // longer counts, so a restart is granted even if the second claim still does.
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
    // killed means that the user ended the stream in the sound settings. Restarting would go
    // against that choice, so the pause comes at once, with a text of its own and without touching
    // the budget.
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
    // The locale is set before the failure, because the error is compared as it was worded when
    // the stream was stopped.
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
    // One result for each restart, used in order. These failures carry no platform code, so the
    // number in the final message can only come from the failure that began the recovery.
    fixture.services.capture->restartResults
        = { std::unexpected(ServiceFailure::withMessage(QStringLiteral("no device"))),
            std::unexpected(ServiceFailure::withMessage(QStringLiteral("no device"))) };
    // For computer audio a missing entity is worth a restart. The microphone cases below treat the
    // same code as a changed device and pause without trying.
    model->failComputerAudio(PulseAudioError::noEntity);
    // Four seconds cover both attempts. The second follows from the failed first without a new
    // failure being reported, and when it fails too the budget is empty and the session pauses.
    fixture.clock.advance(4);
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
    // The pause falls inside the quarter second before the restart. It has to drop the waiting
    // restart, or capture would come back in a session the user has paused.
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
    // A cancellation says that the capture run is over, not that the device failed. The recovery
    // clears its state and leaves the phase alone, with no error and no pause.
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
    // The gate has to be closed before start, which then hangs in the capture's start and keeps
    // the session from listening. A failure reported in that time must not begin a recovery.
    fixture.services.capture->startGate = closedGate();
    model->start();
    model->failComputerAudio(PulseAudioError::timeout);
    EXPECT_FALSE(model->recoveringComputerAudio());
    fixture.services.capture->startGate->open();

    model->failComputerAudio(PulseAudioError::timeout);
    // A second failure of the track already recovering is dropped, even killed, which would pause
    // the session at any other time. One restart and no error show that the first recovery ran on
    // undisturbed.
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
    // Stands for an answer that was being checked when the audio failed. The recovery interrupts
    // it, so it must be requested again or the user's request would be lost.
    model->setAnswerCheckInProgress(true);
    model->failComputerAudio(PulseAudioError::timeout);
    fixture.clock.advance(0.25);
    EXPECT_EQ(model->count(QStringLiteral("answerNow")), 1);

    model->setAnswerCheckInProgress(true);
    // This failure pauses at once instead of recovering, and the count still goes from 1 to 2: the
    // request is repeated on both ways out.
    model->failComputerAudio(PulseAudioError::killed);
    EXPECT_EQ(model->count(QStringLiteral("answerNow")), 2);
}

TEST(ComputerAudioRecovery, TranscriptTextKeepsTheRecoveryMessage)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->failComputerAudio(PulseAudioError::timeout);
    // The false marks text that is not final yet. Such text arrives often while someone speaks,
    // and must not replace the message while the audio is still away.
    fixture.live(0).event(transcriptEvent(QStringLiteral("Go on"), false));
    EXPECT_EQ(model->listeningMessage(), restarting);
}

// A quarter second of frames: the microphone's always, the computer audio's
// while it still arrives.
void hearFor(SessionFixture &fixture, double seconds, bool computerAudio)
{
    // Frames are stamped with the clock before it moves, so on return the newest frame is a
    // quarter second old. The step of 0.25 is exact in binary, so 5 seconds make exactly 20 steps
    // with no rounding at the end.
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
    // Runs until the message appears or the stall bound is passed by a second, so a stall that is
    // never noticed ends the loop and fails the assertion below instead of hanging the test.
    while (model->listeningMessage() != restarting
           && silent <= LiveSession::audioStallSeconds + 1) {
        hearFor(fixture, 0.25, false);
        silent += 0.25;
    }
    ASSERT_EQ(model->listeningMessage(), restarting);
    // silent is the age of the last computer audio frame. It must be over the bound when the
    // message shows, or short gaps in the sound would cause restarts.
    EXPECT_GT(silent, LiveSession::audioStallSeconds);
    EXPECT_TRUE(fixture.services.capture->restarts.empty());
    // One more step is the quarter second that a recovery waits before it restarts, so the restart
    // is due exactly now.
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
    // The restarts themselves work, but no frames follow, so the watch finds a new stall after
    // each. Two restarts use up the budget and the third stall pauses the session, all within 20
    // seconds.
    hearFor(fixture, 20, false);
    EXPECT_EQ(fixture.services.capture->restarts.size(), 2u);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    // No error was reported by the sound server here. The stall is given PulseAudio's timeout
    // code, 8, so that it can share the message of the reported failures.
    EXPECT_EQ(model->error(),
              QStringLiteral("Computer audio stopped (PulseAudio error 8). Press audio to "
                             "reconnect."));
    EXPECT_EQ(fixture.live(0).pauses, 1);
}

TEST(ComputerAudioStall, ComputerAudioThatIsNotCapturedIsNotWaitedFor)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // Set before start, so the session begins without computer audio. The 20 silent seconds are as
    // long as those that led to a pause above, which makes the missing restart mean something.
    model->setSystemAudio(false);
    model->start();
    hearFor(fixture, 20, false);
    EXPECT_TRUE(fixture.services.capture->restarts.empty());
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    EXPECT_EQ(model->listeningMessage(), QString());
}

} // namespace

namespace {

const QString reconnectingMicrophone = QStringLiteral("Reconnecting microphone…");
const QString microphoneStopped = QStringLiteral("Microphone stopped. Press audio to reconnect.");
// A changed device is told as a notice and not as an error: the session pauses so that the user
// can choose the sources again.
const QString deviceChanged
    = QStringLiteral("Audio device changed. Check the sources, then resume.");

// A session listening, the start's own notice (where the audio goes) put
// aside: it is not what these tests look at.
std::unique_ptr<SessionModel> listening(SessionFixture &fixture)
{
    auto model = fixture.makeSession();
    model->start();
    model->setNotice(std::nullopt);
    return model;
}

ServiceFailure platformFailure(qint64 code)
{
    ServiceFailure failure = ServiceFailure::withMessage(QStringLiteral("PulseAudio error"));
    // The domain and code are what the recovery goes by. With them a restart that fails with
    // noEntity can be told from one that was merely refused; the text alone would not show the
    // difference.
    failure.platform = AudioSourceFailure { PulseAudioError::domain, code };
    return failure;
}

// The microphone's own failures, with computer audio running throughout.
struct MicrophoneCase {
    const char *name;
    qint64 code;
    // The outcome of each restart in order. Once the list is used up the fake's restarts work, so
    // an empty list means that the first one succeeds.
    std::vector<std::expected<void, ServiceFailure>> restartResults;
    // The number of attempts expected, failed ones included. It is 0 where the session pauses
    // without trying.
    int restarts;
    SessionPhase phase;
    std::optional<QString> error;
    std::optional<QString> notice;
};

class MicrophoneFailure : public testing::TestWithParam<MicrophoneCase> { };

TEST_P(MicrophoneFailure, isToldAndRestartedWithinTheBudget)
{
    const MicrophoneCase &each = GetParam();
    SessionFixture fixture;
    auto model = listening(fixture);
    fixture.services.capture->microphoneRestartResults
        = { each.restartResults.begin(), each.restartResults.end() };
    model->failMicrophone(each.code);
    // The cases that pause at once have no recovery to look at, so the message is checked only if
    // the session still listens.
    if (model->phase() == SessionPhase::listening) {
        EXPECT_EQ(model->listeningMessage(), reconnectingMicrophone);
        // Despite its name this is also true while only the microphone recovers.
        EXPECT_TRUE(model->recoveringComputerAudio());
    }
    // Long enough for both restarts the budget allows, so what is checked next is the final state
    // of every case.
    fixture.clock.advance(5);
    EXPECT_EQ(fixture.services.capture->microphoneRestarts, each.restarts);
    // Computer audio kept running, and restarting it as well would cut a track that has nothing
    // wrong with it.
    EXPECT_TRUE(fixture.services.capture->restarts.empty());
    EXPECT_EQ(model->phase(), each.phase);
    EXPECT_EQ(model->error(), each.error);
    EXPECT_EQ(model->notice(), each.notice);
    EXPECT_EQ(model->listeningMessage(), QString());
    EXPECT_FALSE(model->recoveringComputerAudio());
    EXPECT_FALSE(model->liveSession().recovering());
}

// A lost connection uses the budget: one refusal leads to a second restart that works, two
// refusals to a pause with an error. killed and noEntity pause with no restart. When noEntity is
// found only on the first restart, the second is not tried although the budget would allow it,
// since the device is gone.
INSTANTIATE_TEST_SUITE_P(
    Recovery, MicrophoneFailure,
    testing::Values(
        MicrophoneCase { "lostConnectionIsRestarted",
                         PulseAudioError::connectionTerminated,
                         {},
                         1,
                         SessionPhase::listening,
                         std::nullopt,
                         std::nullopt },
        MicrophoneCase { "secondRestartCatchesItBack",
                         PulseAudioError::connectionTerminated,
                         { std::unexpected(platformFailure(PulseAudioError::connectionRefused)) },
                         2,
                         SessionPhase::listening,
                         std::nullopt,
                         std::nullopt },
        MicrophoneCase { "staysAwayAndPausesWithItsMessage",
                         PulseAudioError::connectionTerminated,
                         { std::unexpected(platformFailure(PulseAudioError::connectionRefused)),
                           std::unexpected(platformFailure(PulseAudioError::connectionRefused)) },
                         2,
                         SessionPhase::paused,
                         microphoneStopped,
                         std::nullopt },
        MicrophoneCase { "killedByAMixerPausesAtOnce",
                         PulseAudioError::killed,
                         {},
                         0,
                         SessionPhase::paused,
                         microphoneStopped,
                         std::nullopt },
        MicrophoneCase { "deviceGoneIsADeviceChange",
                         PulseAudioError::noEntity,
                         {},
                         0,
                         SessionPhase::paused,
                         std::nullopt,
                         deviceChanged },
        MicrophoneCase { "deviceFoundGoneOnRestartIsADeviceChange",
                         PulseAudioError::connectionTerminated,
                         { std::unexpected(platformFailure(PulseAudioError::noEntity)) },
                         1,
                         SessionPhase::paused,
                         std::nullopt,
                         deviceChanged }),
    CaseName());

// The sound server went away: both tracks fail together and come back
// together.
struct ServerCase {
    const char *name;
    // Whether each restart, of both tracks, finds the server back.
    std::vector<bool> back;
    SessionPhase phase;
    std::optional<QString> error;
    std::optional<QString> notice;
};

class ServerGone : public testing::TestWithParam<ServerCase> { };

TEST_P(ServerGone, restartsBothTracksOrTellsBoth)
{
    const ServerCase &each = GetParam();
    SessionFixture fixture;
    auto model = listening(fixture);
    FakeAudioCapture &capture = *fixture.services.capture;
    // Both tracks get the same result for the same attempt, as one server serves them both. For {
    // false, true } each track is refused once and then comes back.
    for (const bool back : each.back) {
        const auto result = back
            ? std::expected<void, ServiceFailure>()
            : std::unexpected(platformFailure(PulseAudioError::connectionRefused));
        capture.restartResults.push_back(result);
        capture.microphoneRestartResults.push_back(result);
    }
    model->failComputerAudio(PulseAudioError::connectionTerminated);
    // Reported with no time between the two, so the microphone joins the recovery that computer
    // audio began. The message stays the one for computer audio.
    model->failMicrophone(PulseAudioError::connectionTerminated);
    EXPECT_EQ(model->listeningMessage(), restarting);

    // The budget's second restart is not spent while a server that a service
    // manager restarts may still be on its way back.
    fixture.clock.advance(2);
    EXPECT_EQ(capture.restarts.size(), 1u);
    EXPECT_EQ(capture.microphoneRestarts, 1);
    // Five seconds after the failure the second restart has been made if the first was refused.
    // Each track then has as many restarts as the case lists results.
    fixture.clock.advance(3);
    EXPECT_EQ(capture.restarts.size(), each.back.size());
    EXPECT_EQ(capture.microphoneRestarts, int(each.back.size()));
    EXPECT_EQ(model->phase(), each.phase);
    EXPECT_EQ(model->error(), each.error);
    EXPECT_EQ(model->notice(), each.notice);
    EXPECT_EQ(model->listeningMessage(), QString());
    EXPECT_FALSE(model->liveSession().recovering());
}

// When both tracks stay away there are two things to tell: computer audio takes the error and the
// microphone the notice. The number in the error is 11, from the lost connection that began it,
// and not the code of the refused restarts.
INSTANTIATE_TEST_SUITE_P(
    Recovery, ServerGone,
    testing::Values(
        ServerCase { "backAtOnce", { true }, SessionPhase::listening, std::nullopt, std::nullopt },
        ServerCase { "backWithinTwoSeconds",
                     { false, true },
                     SessionPhase::listening,
                     std::nullopt,
                     std::nullopt },
        ServerCase { "away",
                     { false, false },
                     SessionPhase::paused,
                     QStringLiteral("Computer audio stopped (PulseAudio error 11). "
                                    "Press audio to reconnect."),
                     microphoneStopped }),
    CaseName());

TEST(ServerGone, computerAudioThatComesBackLeavesTheMicrophoneToldAlone)
{
    SessionFixture fixture;
    auto model = listening(fixture);
    // Only the microphone's restarts are refused. Computer audio has no queued result, so its
    // first restart works and the tracks part ways within one recovery.
    fixture.services.capture->microphoneRestartResults
        = { std::unexpected(platformFailure(PulseAudioError::connectionRefused)),
            std::unexpected(platformFailure(PulseAudioError::connectionRefused)) };
    model->failComputerAudio(PulseAudioError::connectionTerminated);
    model->failMicrophone(PulseAudioError::connectionTerminated);
    fixture.clock.advance(5);
    // Computer audio came back at the first restart and is not restarted again.
    EXPECT_EQ(fixture.services.capture->restarts.size(), 1u);
    EXPECT_EQ(fixture.services.capture->microphoneRestarts, 2);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    // With computer audio back, the microphone's text moves up to the error and the notice stays
    // empty, unlike the case where both are away.
    EXPECT_EQ(model->error(), microphoneStopped);
    EXPECT_EQ(model->notice(), std::nullopt);
}

// One track's recovery runs when the user stops the other track in a mixer:
// that track is not restarted with the first, and the session pauses and
// tells both, as a track the user stopped does when nothing else failed.
struct StoppedByUserCase {
    const char *name;
    // Fails the first track with a lost connection, which starts a recovery and its wait.
    std::function<void(SessionModel &)> recovering;
    // Stops the other track with killed. It runs right after recovering, before the clock moves,
    // so the first restart is still waiting.
    std::function<void(SessionModel &)> stoppedByUser;
    QString error;
};

class StoppedByTheUser : public testing::TestWithParam<StoppedByUserCase> { };

TEST_P(StoppedByTheUser, duringTheOtherTracksRecoveryStaysStopped)
{
    const StoppedByUserCase &each = GetParam();
    SessionFixture fixture;
    auto model = listening(fixture);
    model->setAnswerCheckInProgress(true);
    each.recovering(*model);
    each.stoppedByUser(*model);
    // Well past the time both restarts would have been made. None is, not even for the track that
    // was recovering, because the pause ends its recovery too.
    fixture.clock.advance(5);
    EXPECT_TRUE(fixture.services.capture->restarts.empty());
    EXPECT_EQ(fixture.services.capture->microphoneRestarts, 0);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(), each.error);
    EXPECT_EQ(model->notice(), microphoneStopped);
    // Two tracks failed, but the interrupted answer is requested once, and likewise the live
    // connection is paused only once.
    EXPECT_EQ(model->count(QStringLiteral("answerNow")), 1);
    EXPECT_FALSE(model->liveSession().recovering());
    EXPECT_FALSE(model->recoveringComputerAudio());
    EXPECT_EQ(fixture.live(0).pauses, 1);
}

// In both cases computer audio has the error and the microphone the notice, whichever failed
// first. The error follows computer audio's own failure: stopped in the sound settings in the
// first case, lost connection 11 in the second.
INSTANTIATE_TEST_SUITE_P(
    Recovery, StoppedByTheUser,
    testing::Values(
        StoppedByUserCase {
            "computerAudioWhileTheMicrophoneRecovers",
            [](SessionModel &model) {
                model.failMicrophone(PulseAudioError::connectionTerminated);
            },
            [](SessionModel &model) { model.failComputerAudio(PulseAudioError::killed); },
            QStringLiteral(
                "Computer audio was stopped in the sound settings. Press audio to resume.") },
        StoppedByUserCase {
            "microphoneWhileComputerAudioRecovers",
            [](SessionModel &model) {
                model.failComputerAudio(PulseAudioError::connectionTerminated);
            },
            [](SessionModel &model) { model.failMicrophone(PulseAudioError::killed); },
            QStringLiteral("Computer audio stopped (PulseAudio error 11). Press audio to "
                           "reconnect.") }),
    CaseName());

// The microphone's recovery texts copy computer audio's, so they follow
// the same rule: an English and Arabic pair, English in French and German.
struct LanguageCase {
    const char *name;
    const char *locale;
    // The wording expected for computer audio in the same locale, so a translation added for one
    // track alone makes the row fail.
    QString reconnectingComputerAudio;
    QString reconnecting;
    QString stopped;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// LanguageCase. It makes a failing case print its name instead of the bytes of the struct.
void PrintTo(const LanguageCase &row, std::ostream *out)
{
    *out << row.name;
}

class RecoveryTexts : public testing::TestWithParam<LanguageCase> { };

TEST_P(RecoveryTexts, ofTheMicrophoneAreInTheLanguageOfComputerAudios)
{
    const LanguageCase &each = GetParam();
    {
        // Computer audio gets a session of its own. In a shared one the two recoveries would join,
        // and the microphone's message would not be shown.
        SessionFixture fixture;
        auto model = fixture.makeSession();
        model->setLocale(QString::fromLatin1(each.locale));
        model->start(true);
        model->failComputerAudio(PulseAudioError::timeout);
        EXPECT_EQ(model->listeningMessage(), each.reconnectingComputerAudio);
    }
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->setLocale(QString::fromLatin1(each.locale));
    model->start();
    // The start's own notice (where the audio goes) is not what is looked at.
    model->setNotice(std::nullopt);
    // Both restarts fail, so one run shows both texts: the reconnecting message during the wait
    // and the stopped error once the budget is spent.
    fixture.services.capture->microphoneRestartResults
        = { std::unexpected(platformFailure(PulseAudioError::timeout)),
            std::unexpected(platformFailure(PulseAudioError::timeout)) };
    model->failMicrophone(PulseAudioError::timeout);
    EXPECT_EQ(model->listeningMessage(), each.reconnecting);
    fixture.clock.advance(5);
    EXPECT_EQ(model->error(), each.stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Recovery, RecoveryTexts,
    testing::Values(
        LanguageCase { "english", "en", restarting, reconnectingMicrophone, microphoneStopped },
        LanguageCase { "arabic", "ar", QStringLiteral("جارٍ إعادة توصيل صوت الكمبيوتر…"),
                       QStringLiteral("جارٍ إعادة توصيل الميكروفون…"),
                       QStringLiteral("توقف الميكروفون. اضغط الصوت لإعادة الاتصال.") },
        LanguageCase { "french", "fr", restarting, reconnectingMicrophone, microphoneStopped },
        LanguageCase { "german", "de", restarting, reconnectingMicrophone, microphoneStopped }),
    CaseName());

// A quarter second of frames of the tracks that still arrive.
void deliverFor(SessionFixture &fixture, double seconds, bool microphone, bool computerAudio)
{
    // Works in the same steps as hearFor, but the microphone can fall silent too. With both tracks
    // off only the clock moves, which is how a stall of the whole capture is played.
    for (double heard = 0; heard < seconds; heard += 0.25) {
        const double at = fixture.clock.uptime();
        if (microphone)
            fixture.services.capture->deliver(
                AudioFrame(Track::microphone, 0, at, QByteArray(12000, '\0')));
        if (computerAudio)
            fixture.services.capture->deliver(
                AudioFrame(Track::system, 0, at, QByteArray(12000, '\0')));
        fixture.clock.advance(0.25);
    }
}

struct StallCase {
    const char *name;
    bool microphoneGoesOn;
    bool computerAudioGoesOn;
    // The message that ends the wait in the test. When both tracks stop it is computer audio's, as
    // for a server that went away.
    QString message;
    int microphoneRestarts;
    std::size_t computerAudioRestarts;
};

class TrackStall : public testing::TestWithParam<StallCase> { };

TEST_P(TrackStall, isToldAndRestarted)
{
    const StallCase &each = GetParam();
    SessionFixture fixture;
    auto model = listening(fixture);
    deliverFor(fixture, 2, true, true);
    // Told within the ticker's second after the bound. The last frames came a
    // step ago.
    double silent = 0.25;
    // The loop gives up one second past the bound, so a stall that is not noticed fails the next
    // assertion. The tracks that still arrive are delivered throughout, so only the silent ones
    // can cause the message.
    while (model->listeningMessage() != each.message
           && silent <= LiveSession::audioStallSeconds + 1) {
        deliverFor(fixture, 0.25, each.microphoneGoesOn, each.computerAudioGoesOn);
        silent += 0.25;
    }
    ASSERT_EQ(model->listeningMessage(), each.message);
    EXPECT_GT(silent, LiveSession::audioStallSeconds);
    // Half a second outlasts the short wait before a restart. The silent track stays silent, so
    // the restart comes from the stall and not from its frames returning.
    deliverFor(fixture, 0.5, each.microphoneGoesOn, each.computerAudioGoesOn);
    EXPECT_EQ(fixture.services.capture->microphoneRestarts, each.microphoneRestarts);
    EXPECT_EQ(fixture.services.capture->restarts.size(), each.computerAudioRestarts);

    // Restarted, both deliver again and nothing more is told.
    deliverFor(fixture, 10, true, true);
    EXPECT_EQ(fixture.services.capture->microphoneRestarts, each.microphoneRestarts);
    EXPECT_EQ(fixture.services.capture->restarts.size(), each.computerAudioRestarts);
    EXPECT_EQ(model->listeningMessage(), QString());
    EXPECT_EQ(model->phase(), SessionPhase::listening);
}

// With only the microphone silent, computer audio must not be restarted, hence 1 and 0. With both
// silent they share one recovery, and each is restarted once.
INSTANTIATE_TEST_SUITE_P(Recovery, TrackStall,
                         testing::Values(StallCase { "microphoneStops", false, true,
                                                     reconnectingMicrophone, 1, 0 },
                                         StallCase { "bothStop", false, false, restarting, 1, 1 }),
                         CaseName());

TEST(TrackStall, aTrackThatRestartsButStillDeliversNothingIsToldAgain)
{
    SessionFixture fixture;
    auto model = listening(fixture);
    deliverFor(fixture, 2, true, true);
    // Each restart of the microphone works, yet no frames come, so the stall is found again. Two
    // restarts spend the budget and the next stall pauses the session. Computer audio arriving all
    // the while must not hide this.
    deliverFor(fixture, 30, false, true);
    EXPECT_EQ(fixture.services.capture->microphoneRestarts, 2);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(), microphoneStopped);
}

} // namespace

/*
 * Runs the session model against a fixture whose services are scripted and whose clock moves only
 * when told, to check how a speech connection is set up, retried, paused and ended. Tests mostly
 * queue failures, tickets or closed gates, call start(), and then advance the clock, open a gate
 * or send events to a connection by its index. Results are read from the model's phase, error and
 * listening message, and from what the fixture recorded. Script the services before start(),
 * because the first attempt runs inside that call.
 */
#include "SessionFixture.h"

#include "CaseName.h"

#include <QSignalSpy>

namespace {

// Compared with the model's text character by character, so the single ellipsis character matters;
// three dots would not match.
const QString reconnecting = QStringLiteral("Reconnecting speech…");
const QString invalidAudio
    = QStringLiteral("This device's audio format could not be converted. Try another microphone.");

// The sample rate is the only part that varies. The retry test passes 48000, and each attempt then
// ends in the invalidAudio failure.
LiveTicket ticketAt(qint64 sampleRate)
{
    LiveTicket ticket;
    ticket.ticket = QStringLiteral("ticket");
    ticket.sampleRate = sampleRate;
    ticket.format = QStringLiteral("pcm_s16le");
    ticket.channels = 1;
    return ticket;
}

// Pass std::nullopt for a failure that carries only a message. The retry rows treat that
// differently from a code that ends the start at once.
ServiceFailure coded(const QString &message, std::optional<QString> code)
{
    ServiceFailure failure = ServiceFailure::withMessage(message);
    failure.code = std::move(code);
    return failure;
}

TEST(SpeechConnection, ThreeAttemptsWithOneAndThreeSecondWaitsThenTheStartFails)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    for (int i = 0; i < 3; ++i)
        fixture.services.auth->tickets.push_back(ticketAt(48000));
    model->start(true);

    EXPECT_EQ(fixture.services.lives.size(), 1u);
    EXPECT_EQ(model->listeningMessage(), reconnecting);
    EXPECT_EQ(model->phase(), SessionPhase::starting);
    // 0.99 s is just short of the first 1 s wait, and 0.02 s more crosses it. Another 2.95 s makes
    // 3.96 s in all, still inside the 3 s wait that follows, and the last 0.1 s reaches 4.06 s,
    // past its end.
    fixture.clock.advance(0.99);
    EXPECT_EQ(fixture.services.lives.size(), 1u);
    fixture.clock.advance(0.02);
    EXPECT_EQ(fixture.services.lives.size(), 2u);
    fixture.clock.advance(2.95);
    EXPECT_EQ(fixture.services.lives.size(), 2u);
    EXPECT_EQ(model->listeningMessage(), reconnecting);
    fixture.clock.advance(0.1);
    ASSERT_EQ(fixture.services.lives.size(), 3u);

    EXPECT_EQ(model->phase(), SessionPhase::failed);
    EXPECT_EQ(model->error(), invalidAudio);
    // Started through the listen control: the status line says so too.
    EXPECT_EQ(model->listeningMessage(), invalidAudio);
    // Each attempt makes its own connection, and each must be stopped exactly once. None was given
    // a ticket, so the attempts failed before that step.
    for (const auto &live : fixture.services.lives) {
        EXPECT_EQ(live->stops, 1);
        EXPECT_TRUE(live->tickets.empty());
    }
    EXPECT_FALSE(model->liveSession().live());
    // Capture begins only after a connection succeeds, so a start that never connects must not
    // touch the microphone.
    EXPECT_TRUE(fixture.services.capture->starts.empty());
}

// One failure and the total number of connections it should lead to, the first included: 1 means
// no retry, 3 means two retries.
struct RetryRow {
    std::string name;
    ServiceFailure failure;
    std::size_t connections;
};

class RetryCodeTest : public testing::TestWithParam<RetryRow> { };

TEST_P(RetryCodeTest, EndsOrRetriesByTheBackendsCode)
{
    const RetryRow &row = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // Three copies cover the longest row. A fourth attempt would find no failure queued and could
    // succeed, which the failed phase below would expose.
    for (int i = 0; i < 3; ++i)
        fixture.services.connectFailures.push_back(row.failure);
    model->start();
    // Well past the 1 s and 3 s waits, so a retry that should not happen has time to show up in
    // the count.
    fixture.clock.advance(10);
    EXPECT_EQ(fixture.services.lives.size(), row.connections);
    EXPECT_EQ(model->phase(), SessionPhase::failed);
    EXPECT_EQ(model->error(), row.failure.message);
    EXPECT_EQ(fixture.services.lives.back()->stops, 1);
}

// The first three codes end the start at once; an unlisted code and a missing code both use all
// three attempts. Row names contain spaces, which gtest does not accept in test names, so the name
// generator passed last is needed.
INSTANTIATE_TEST_SUITE_P(
    Session, RetryCodeTest,
    testing::Values(
        RetryRow { "session revoked ends at once",
                   coded(QStringLiteral("Revoked"), QStringLiteral("session_revoked")), 1 },
        RetryRow { "provider not configured ends at once",
                   coded(QStringLiteral("No provider"), QStringLiteral("provider_not_configured")),
                   1 },
        RetryRow { "speech rejected ends at once",
                   coded(QStringLiteral("Rejected"), QStringLiteral("speech_rejected")), 1 },
        RetryRow { "another code is retried",
                   coded(QStringLiteral("Busy"), QStringLiteral("overloaded")), 3 },
        RetryRow {
            "a failure without code is retried",
            coded(QStringLiteral("Speech connection timed out. Please try again."), std::nullopt),
            3 }),
    CaseName());

TEST(SpeechConnection, RefusedTicketRequestIsRetriedThenItsMessageShows)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    for (int i = 0; i < 3; ++i)
        fixture.services.auth->tickets.push_back(
            std::unexpected(ServiceFailure::withMessage(QStringLiteral("Maintenance"))));
    model->start();
    // Exactly 1 + 3 seconds in one step. The second wait is set up while the clock is moving and
    // must still fire within the same advance, at its very end.
    fixture.clock.advance(4);
    EXPECT_EQ(fixture.services.auth->ticketRequests.size(), 3u);
    EXPECT_EQ(model->error(), QStringLiteral("Maintenance"));
    EXPECT_EQ(model->phase(), SessionPhase::failed);
}

TEST(SpeechConnection, OriginThatCannotBeUsedEndsTheStartWithoutRetry)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    fixture.services.auth->baseFailure = ServiceFailure::withMessage(
        QStringLiteral("HTTPS is required. Debug builds also support localhost."));
    model->start();
    // Checked without advancing the clock: the start fails before a connection is made, and no
    // wait comes first.
    EXPECT_TRUE(fixture.services.lives.empty());
    EXPECT_EQ(model->phase(), SessionPhase::failed);
    EXPECT_EQ(model->error(),
              QStringLiteral("HTTPS is required. Debug builds also support localhost."));
}

TEST(SpeechConnection, PauseDuringTheWaitEndsTheStartSilently)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // Two failures use up the attempts at 0 s and 1 s, which puts the pause inside the 3 s wait.
    fixture.services.connectFailures = { coded(QStringLiteral("Busy"), std::nullopt),
                                         coded(QStringLiteral("Busy"), std::nullopt) };
    model->start();
    fixture.clock.advance(1);
    ASSERT_EQ(fixture.services.lives.size(), 2u);
    model->pause();
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    // This is when the third attempt would be due. With no failure left it could connect and start
    // listening, so an uncancelled wait would show here.
    fixture.clock.advance(3);
    EXPECT_EQ(fixture.services.lives.size(), 2u);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->listeningMessage(), QString());
    EXPECT_FALSE(model->error());
    EXPECT_TRUE(fixture.services.capture->starts.empty());
}

TEST(SpeechConnection, PauseWhileAFailedAttemptIsStoppedLeavesNoReconnectingMessage)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // Stopping the failed connection now takes half a second, so the pause arrives before the
    // first retry wait has begun. The stop finishing later must not bring the reconnecting message
    // back or start another attempt.
    fixture.services.liveDrainSeconds = 0.5;
    fixture.services.connectFailures = { coded(QStringLiteral("Busy"), std::nullopt) };
    model->start();
    model->pause();
    fixture.clock.advance(5);
    EXPECT_EQ(model->listeningMessage(), QString());
    EXPECT_EQ(fixture.services.lives.size(), 1u);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
}

TEST(SpeechConnection, StartPausedDuringRegistrationStampsFramesFromTheRegistration)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    fixture.services.auth->registerGate = closedGate();
    model->start();
    // A sleep while the backend registers the session pauses the start.
    fixture.clock.advance(100);
    model->pause();
    // Registration finishes here, at 100 s and after the pause. This moment becomes the zero point
    // for frame times.
    fixture.services.auth->registerGate->open();
    fixture.clock.advance(20);
    model->resume();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    ASSERT_EQ(fixture.services.lives.size(), 1u);

    fixture.services.capture->deliver(
        AudioFrame(Track::microphone, 1, fixture.clock.uptime(), QByteArray(960, '\0')));
    ASSERT_EQ(fixture.live(0).sent.size(), 1u);
    // The frame is taken at 120 s and registration ended at 100 s, so it is sent with 20. The 100
    // s spent waiting for registration do not count, but the 20 s spent paused do.
    EXPECT_DOUBLE_EQ(fixture.live(0).sent[0].timestamp, 20);
}

TEST(SpeechConnection, FailedStartClosesItsConnectionBeforeTheSessionFails)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // The connection takes 2 s to close. Until then the session stays in starting, although the
    // connection no longer counts as live; the failure shows only once closing is done.
    fixture.services.liveDrainSeconds = 2;
    fixture.services.capture->startFailure = ServiceFailure::withMessage(
        QStringLiteral("The selected source is no longer available. Choose it again."));
    model->start();
    ASSERT_EQ(fixture.services.lives.size(), 1u);
    EXPECT_EQ(fixture.live(0).stops, 1);
    EXPECT_EQ(model->phase(), SessionPhase::starting);
    EXPECT_FALSE(model->liveSession().live());

    fixture.clock.advance(2);
    EXPECT_EQ(model->phase(), SessionPhase::failed);
    EXPECT_EQ(model->error(),
              QStringLiteral("The selected source is no longer available. Choose it again."));
}

TEST(SpeechConnection, SuccessOnTheSecondAttemptKeepsTheMessageUntilSpeechArrives)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    fixture.services.connectFailures = { coded(QStringLiteral("Busy"), std::nullopt) };
    model->start();
    fixture.clock.advance(1);
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    EXPECT_EQ(model->listeningMessage(), reconnecting);

    // Blank text is not speech, so the message stays. The interim "Hello" is enough to clear it;
    // no final segment is needed.
    fixture.live(1).event(transcriptEvent(QStringLiteral("   "), false));
    EXPECT_EQ(model->listeningMessage(), reconnecting);
    fixture.live(1).event(transcriptEvent(QStringLiteral("Hello"), false));
    EXPECT_EQ(model->listeningMessage(), QString());
    EXPECT_DOUBLE_EQ(model->assistance().lastConversationActivity(), fixture.clock.uptime());

    // Speech goes on many times a second: with no message left to clear,
    // nothing that shows one is told of a change.
    QSignalSpy messages(model.get(), &AppModel::listeningMessageChanged);
    // These events carry no shared segment id, so the interim and the final text count as two new
    // segments instead of one replacing the other.
    const qsizetype heard = model->current()->transcript.segments().size();
    fixture.live(1).event(transcriptEvent(QStringLiteral("Hello there"), false));
    fixture.live(1).event(transcriptEvent(QStringLiteral("Hello there, how are you"), true));
    EXPECT_EQ(model->current()->transcript.segments().size(), heard + 2);
    EXPECT_EQ(messages.count(), 0);
}

TEST(SpeechConnection, EventsOfAnOlderAttemptChangeNothing)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    fixture.services.connectFailures = { coded(QStringLiteral("Busy"), std::nullopt) };
    model->start();
    fixture.clock.advance(1);
    // live(0) is the failed first attempt and live(1) the current one. On the current connection
    // the gap and the socket failure would each pause the session; here they must be ignored.
    fixture.live(0).event(transcriptEvent(QStringLiteral("Old"), true));
    SpeechEvent gap;
    gap.type = QStringLiteral("gap");
    fixture.live(0).event(gap);
    fixture.live(0).failed(QStringLiteral("Socket failed"));
    EXPECT_TRUE(model->current()->transcript.segments().isEmpty());
    EXPECT_EQ(model->phase(), SessionPhase::listening);
    EXPECT_FALSE(model->error());
}

TEST(SpeechConnection, GapEventDuringStartPausesAndTheStartEndsSilently)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // The closed gate holds the start after the connection is made but before capture runs, so
    // events can arrive in the starting phase.
    fixture.services.capture->startGate = closedGate();
    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::starting);

    SpeechEvent error;
    error.type = QStringLiteral("error");
    error.message = QStringLiteral("Ignored while starting");
    fixture.live(0).event(error);
    EXPECT_EQ(model->phase(), SessionPhase::starting);
    EXPECT_FALSE(model->error());

    SpeechEvent gap;
    gap.type = QStringLiteral("gap");
    gap.reason = QStringLiteral("Audio gap");
    // Unlike the error event above, a gap counts even while starting: it pauses the session and
    // its reason becomes the error.
    fixture.live(0).event(gap);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(), QStringLiteral("Audio gap"));

    // The held capture start completes only now, after the pause. It must not move the session to
    // listening, clear the error or leave capture running.
    fixture.services.capture->startGate->open();
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(), QStringLiteral("Audio gap"));
    EXPECT_FALSE(fixture.services.capture->running);
}

TEST(SpeechConnection, SocketFailureAfterReadyPausesWithItsMessage)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    fixture.live(0).failed(QStringLiteral("Speech connection interrupted. Reconnect to continue."));
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(),
              QStringLiteral("Speech connection interrupted. Reconnect to continue."));

    SpeechEvent error;
    error.type = QStringLiteral("error");
    model->resume();
    // After resume the session still listens to live(0), so this event takes effect. It has no
    // message, so a default text is shown.
    fixture.live(0).event(error);
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(), QStringLiteral("Speech processing interrupted"));
}

struct SegmentRow {
    std::string name;
    std::vector<SpeechEvent> events;
    qsizetype segments;
    // Final segments go to the journal; none is a full save.
    std::size_t appends;
};

// Shared by the events of a row so that they address one segment. The value differs on each run
// and no check depends on it.
const QUuid segmentID = QUuid::createUuid();

class SegmentIntakeTest : public testing::TestWithParam<SegmentRow> { };

TEST_P(SegmentIntakeTest, MergesAndSavesOnFinalSegments)
{
    const SegmentRow &row = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    // Starting may itself save, so only saves added by the events are checked. Appends are
    // compared with an absolute count, so start() must append nothing.
    const std::size_t before = fixture.services.store->saved.size();
    for (const SpeechEvent &event : row.events)
        fixture.live(0).event(event);
    EXPECT_EQ(model->current()->transcript.segments().size(), row.segments);
    EXPECT_EQ(fixture.services.store->appended.size(), row.appends);
    EXPECT_EQ(fixture.services.store->saved.size(), before);
}

// In the stale row, revision 2 is merged and appended, then revision 1 is dropped even though it
// is final, leaving one segment and one append. An empty final segment adds nothing to the
// transcript but is still appended.
INSTANTIATE_TEST_SUITE_P(
    Session, SegmentIntakeTest,
    testing::Values(SegmentRow { "interim segment is merged without a write",
                                 { transcriptEvent(QStringLiteral("Hi"), false, 1, segmentID) },
                                 1,
                                 0 },
                    SegmentRow {
                        "final segment is merged and appended",
                        { transcriptEvent(QStringLiteral("Hi"), false, 1, segmentID),
                          transcriptEvent(QStringLiteral("Hi there"), true, 2, segmentID) },
                        1,
                        1 },
                    SegmentRow { "stale revision changes and appends nothing",
                                 { transcriptEvent(QStringLiteral("Hi there"), true, 2, segmentID),
                                   transcriptEvent(QStringLiteral("Hi"), true, 1, segmentID) },
                                 1,
                                 1 },
                    SegmentRow { "empty final segment is still appended",
                                 { transcriptEvent(QString(), true, 1, segmentID) },
                                 0,
                                 1 }),
    CaseName());

} // namespace

/*
 * Drives the model's automatic and requested answer checks against a scripted backend and looks at
 * what reaches the panel, the journal and the network. Each check posts to one path, and the reply
 * streams a preview followed by a completed result built from the test's verdict. Tests set that
 * verdict before the request goes out, start a check, wait for its request identifier to clear and
 * then compare the model's state. Virtual time decides when a waiting request gives up, while the
 * fake backend's gaps and the idle waits leave room for network events.
 */
#include "AssistFixture.h"

#include "UuidText.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtEndian>

namespace {

const QString automaticPath = QStringLiteral("/v1/assist/automatic");

// How the scripted backend answers a check.
struct Verdict {
    QString decision = QStringLiteral("suggest");
    // Cite the candidate; otherwise cite `other`.
    bool citeCandidate = true;
    QUuid other;
    QString answer = QStringLiteral("Start with the outage you fixed.");
    double gap = 0.01;
};

// Preview and completed events share this shape, so the two differ only in how much of the answer
// they carry.
QJsonObject result(const QString &question, const QString &answer, const QString &decision,
                   const QString &source)
{
    return { { QStringLiteral("decision"), decision },
             { QStringLiteral("question"), question },
             { QStringLiteral("answer"), answer },
             { QStringLiteral("sourceIDs"), QJsonArray { source } } };
}

// The reply echoes the request's own identifier in both events, so it belongs to the check that
// asked. The preview holds the first five characters of the answer, "Start" for the default
// verdict, and the completed event holds all of it. By default the source is the candidate named
// in the request body, which makes the citation right whatever segment the model picked.
FakeReply checkReply(const FakeHttpRequest &request, const Verdict &verdict)
{
    const QJsonObject body = request.json();
    const QString id = body.value(QStringLiteral("requestID")).toString();
    const QString source = verdict.citeCandidate
        ? body.value(QStringLiteral("candidateID")).toString()
        : uuidText(verdict.other);
    const QString question = QStringLiteral("What was your hardest bug?");
    return FakeReply::events(
        { { { QStringLiteral("type"), QStringLiteral("preview") },
            { QStringLiteral("requestID"), id },
            { QStringLiteral("result"),
              result(question, verdict.answer.left(5), verdict.decision, source) } },
          { { QStringLiteral("type"), QStringLiteral("completed") },
            { QStringLiteral("requestID"), id },
            { QStringLiteral("result"),
              result(question, verdict.answer, verdict.decision, source) } } },
        verdict.gap);
}

} // namespace

class AutomaticHelpTest : public AssistTest {
protected:
    void SetUp() override
    {
        AssistTest::SetUp();
        // The handler reads the verdict when a request arrives, not when it is installed, so a
        // test may still change it after SetUp and before starting a check.
        backend.setHandler("POST", automaticPath, [this](const FakeHttpRequest &request) {
            return checkReply(request, verdict);
        });
    }

    // A live session whose other side has just finished a question.
    AppModel &askedModel()
    {
        AppModel &model = makeModel();
        listen(model);
        model.setCurrent(recordWith({ answerSegment, questionSegment }));
        // Dating the last activity two seconds back lets a check start at once, without first
        // advancing the clock.
        model.assistance().conversationActive(fixture->clock.uptime() - 2);
        return model;
    }

    // The wait also succeeds when no check is running, so by itself it does not prove that one
    // took place. Tests pair it with a request count or with the state the check leaves behind.
    bool checkEnded(const AppModel &model)
    {
        return settle([&] { return !model.assistance().automaticRequestID(); });
    }

    Verdict verdict;
    // The two segments form a short exchange: the microphone side ends at 4000 ms and the other
    // side's question runs from 5000 to 9000 ms. Both are final, and the question is the later
    // one, which makes it the candidate.
    TranscriptSegment answerSegment
        = segment(Track::microphone, 0, 4000, QStringLiteral("I build APIs."));
    TranscriptSegment questionSegment
        = segment(Track::system, 5000, 9000, QStringLiteral("What was your hardest bug?"));
};

TEST_F(AutomaticHelpTest, FinishedRemarkGetsOneCheckAndItsSuggestion)
{
    AppModel &model = askedModel();
    auto overlay = std::make_unique<FakeOverlay>();
    // The plain pointer is taken before ownership moves to the model, and is good only while the
    // model keeps the overlay.
    FakeOverlay *shown = overlay.get();
    model.installOverlay(std::move(overlay));

    model.checkAutomaticHelp();
    EXPECT_EQ(model.automaticStatus(), QStringLiteral("Checking whether an answer is needed…"));
    ASSERT_TRUE(checkEnded(model));

    const auto sent = backend.requestsTo("POST", automaticPath);
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = sent.first().json();
    EXPECT_EQ(body.value(QStringLiteral("candidateID")).toString(), uuidText(questionSegment.id));
    EXPECT_EQ(body.value(QStringLiteral("sessionID")).toString(), uuidText(model.current()->id));
    EXPECT_FALSE(body.value(QStringLiteral("requested")).toBool());
    const QJsonObject context = body.value(QStringLiteral("context")).toObject();
    EXPECT_EQ(context.value(QStringLiteral("action")).toString(), QStringLiteral("answer"));
    EXPECT_EQ(context.value(QStringLiteral("prompt")).toString(), QString());
    // Both sides of the exchange go along as context, although only the question is the candidate.
    EXPECT_EQ(context.value(QStringLiteral("segments")).toArray().size(), 2);
    EXPECT_FALSE(context.contains(QStringLiteral("image")));

    EXPECT_EQ(model.answer(), verdict.answer);
    EXPECT_EQ(model.answerQuestion(), QStringLiteral("What was your hardest bug?"));
    EXPECT_FALSE(model.automaticAnswerStreaming());
    EXPECT_EQ(model.automaticStatus(), QStringLiteral("Suggested draft — use your own words"));
    EXPECT_EQ(model.current()->savedSuggestions, QStringList { verdict.answer });
    // A single entry means that the preview and the completed result together showed the panel
    // once, not once each.
    EXPECT_EQ(shown->shows, std::vector<bool> { false });
    ASSERT_NE(fixture->services.store, nullptr);
    // The running record's suggestion is kept in the journal, not by a whole save.
    EXPECT_TRUE(fixture->services.store->saved.empty());
    ASSERT_EQ(fixture->services.store->details.size(), 1u);
    EXPECT_EQ(fixture->services.store->details.back().savedSuggestions,
              QStringList { verdict.answer });

    // The same transcript is not checked again; a requested check says so.
    fixture->clock.advance(20);
    // The clock has moved on 20 seconds and the activity is again two seconds old, so the pause is
    // the same as for the first check and the unchanged transcript is what remains to hold this
    // one back.
    model.assistance().conversationActive(fixture->clock.uptime() - 2);
    model.checkAutomaticHelp();
    model.checkAutomaticHelp(true);
    // A request that must not be sent gives no event to wait for, so the test allows a fixed time
    // for one to turn up.
    idle(50);
    EXPECT_EQ(backend.count("POST", automaticPath), 1);
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("The latest answer is already shown below."));
}

TEST_F(AutomaticHelpTest, SuggestionNotCitingTheCandidateIsRejected)
{
    AppModel &model = askedModel();
    model.setPrompt(QString());
    model.setAnswer(QStringLiteral("Earlier answer"));
    model.setAnswerQuestion(QStringLiteral("Earlier question"));
    model.setOverlayConversation({ OverlayTurn(QStringLiteral("q0"), QStringLiteral("a0")) });
    // The turn identifier and conversation are kept from before the check, so the test can tell a
    // true return to the earlier turn from a new turn with the same text.
    const QUuid turn = model.answerTurnID();
    const auto conversation = model.overlayConversation();

    // It cites a sent segment, which is enough for the preview, but not the
    // candidate, which an automatic result needs.
    verdict.citeCandidate = false;
    // The microphone segment is in the same record, so its identifier is known to the check but is
    // not the candidate's.
    verdict.other = answerSegment.id;
    bool previewed = false;
    // The streaming flag is down again by the time the check has ended, so the handler latches it
    // whenever it is seen raised.
    QObject::connect(&model, &AppModel::automaticAnswerStreamingChanged,
                     [&] { previewed = previewed || model.automaticAnswerStreaming(); });
    model.checkAutomaticHelp();
    ASSERT_TRUE(checkEnded(model));

    EXPECT_TRUE(previewed);
    EXPECT_EQ(model.answer(), QStringLiteral("Earlier answer"));
    EXPECT_EQ(model.answerQuestion(), QStringLiteral("Earlier question"));
    EXPECT_EQ(model.answerTurnID(), turn);
    EXPECT_EQ(model.overlayConversation(), conversation);
    EXPECT_FALSE(model.automaticAnswerStreaming());
    EXPECT_EQ(model.automaticStatus(), QStringLiteral("Listening — no answer needed yet"));
    // The rejected answer must not be kept either: the list stays unset, not merely empty.
    EXPECT_FALSE(model.current()->savedSuggestions.has_value());
}

TEST_F(AutomaticHelpTest, LimitStopsAutomaticChecksButNotRequestedOnes)
{
    AppModel &model = askedModel();
    AutomaticHelpPolicy &policy = model.assistance().automaticPolicy();
    // The claims go straight to the model's own policy, through a reference, and use up the ten
    // automatic checks without sending a request.
    for (int claimed = 0; claimed < 10; ++claimed)
        policy.claim(segment(Track::system, 0, 1, QStringLiteral("old")), 0);

    model.checkAutomaticHelp();
    idle(50);
    EXPECT_EQ(backend.count("POST", automaticPath), 0);
    EXPECT_EQ(model.automaticStatus(),
              QStringLiteral("Automatic check limit reached. You can still ask manually."));

    model.answerNow();
    ASSERT_TRUE(checkEnded(model));
    const auto sent = backend.requestsTo("POST", automaticPath);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().json().value(QStringLiteral("requested")).toBool());
    EXPECT_EQ(model.answer(), verdict.answer);
    EXPECT_FALSE(model.assistance().pendingAnswerNow());
    // The count is still ten after the requested check, so asking by hand neither needs nor uses a
    // place in the limit.
    EXPECT_EQ(policy.checks(), 10);
}

TEST_F(AutomaticHelpTest, AnswerNowWhilePausedWaitsFifteenSeconds)
{
    AppModel &model = makeModel();
    listen(model);
    model.setPhase(SessionPhase::paused);
    // With an empty transcript there is no question to find, so only the time limit can end the
    // wait.
    model.setCurrent(recordWith({}));

    model.answerNow();
    EXPECT_TRUE(model.assistance().pendingAnswerNow());
    EXPECT_EQ(model.listeningMessage(), QStringLiteral("Still listening for a question…"));
    // Twenty-nine steps of 0.5 s make 14.5 s, just short of the limit. The single step after the
    // loop reaches 15 s and ends the wait.
    for (int tick = 0; tick < 29; ++tick)
        fixture->clock.advance(0.5);
    EXPECT_TRUE(model.assistance().pendingAnswerNow()) << "still within 15 s";
    EXPECT_EQ(model.listeningMessage(), QStringLiteral("Still listening for a question…"));
    fixture->clock.advance(0.5);
    EXPECT_FALSE(model.assistance().pendingAnswerNow());
    EXPECT_EQ(model.listeningMessage(), QStringLiteral("No unanswered question right now."));
    idle(30);
    EXPECT_EQ(backend.count("POST", automaticPath), 0);
}

TEST_F(AutomaticHelpTest, AnswerNowChecksTheQuestionOnceItIsFinished)
{
    AppModel &model = makeModel();
    listen(model);
    model.setPhase(SessionPhase::paused);
    // The only remark is still interim, so it cannot be checked yet and the request has to stay
    // pending.
    model.setCurrent(
        recordWith({ segment(Track::system, 0, 3000, QStringLiteral("Tell me"), false) }));

    model.answerNow();
    fixture->clock.advance(2);
    EXPECT_TRUE(model.assistance().pendingAnswerNow());
    // The finished question arrives as revision 2, after two of the fifteen seconds. The next half
    // second is enough for the waiting request to notice it.
    model.setCurrent(recordWith({ questionSegment }, 2));
    fixture->clock.advance(0.5);
    // The wait turns into a check: the pending flag drops while the progress flag is up, so the
    // two states do not overlap here.
    EXPECT_FALSE(model.assistance().pendingAnswerNow());
    EXPECT_TRUE(model.answerCheckInProgress());
    EXPECT_EQ(model.listeningMessage(), QStringLiteral("Checking the latest question…"));
    ASSERT_TRUE(checkEnded(model));
    EXPECT_EQ(backend.count("POST", automaticPath), 1);
    EXPECT_EQ(model.answer(), verdict.answer);
    EXPECT_FALSE(model.answerCheckInProgress());
}

TEST_F(AutomaticHelpTest, CancellingARequestedCheckDropsItOnce)
{
    // Half a second between events keeps the check open long enough to be cancelled after its
    // request has arrived.
    verdict.gap = 0.5;
    AppModel &model = askedModel();
    model.answerNow();
    ASSERT_TRUE(settle([&] { return backend.count("POST", automaticPath) == 1; }));
    // The identifier has to be read now, because cancelling drops the check it belongs to.
    const QString id = uuidText(*model.assistance().automaticRequestID());
    // Setting the switch is what cancels the requested check here, even though the value set is
    // true.
    model.setAutomaticHelp(true);
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Conversation changed — press Answer now again."));
    EXPECT_FALSE(model.answerCheckInProgress());
    ASSERT_TRUE(settle([&] { return !backend.cancelledAnswers().isEmpty(); }));
    // The wait of 1200 ms outlasts two gaps of 0.5 s, so a late preview or result would have
    // landed by now. It also gives a second cancellation time to appear, which the exact list
    // below would catch.
    idle(1200);
    EXPECT_EQ(backend.cancelledAnswers(), QStringList { id });
    EXPECT_EQ(model.answer(), QString()) << "nothing of the dropped check lands";
}

TEST_F(AutomaticHelpTest, FailedCheckSwitchesAutomaticHelpOff)
{
    // This takes the place of the handler SetUp installed for the same path, so the verdict plays
    // no part in this test.
    backend.setHandler("POST", automaticPath, [](const FakeHttpRequest &) {
        return FakeReply::error(503, QStringLiteral("The assistant is busy."));
    });
    AppModel &model = askedModel();
    model.checkAutomaticHelp();
    ASSERT_TRUE(checkEnded(model));
    // A failure changes the setting itself and does not just end the one check, so the user has to
    // switch help on again.
    EXPECT_FALSE(model.automaticHelp());
    EXPECT_EQ(model.automaticStatus(), QStringLiteral("Automatic help is off"));
    ASSERT_TRUE(model.error().has_value());
    EXPECT_EQ(model.listeningMessage(), *model.error());
    // The backend is told to cancel a failed check too. That message travels on its own, so the
    // test waits for it after the check has ended.
    ASSERT_TRUE(settle([&] { return backend.cancelledAnswers().size() == 1; }));
}

TEST_F(AutomaticHelpTest, StatusLineFollowsSwitchModeSourcesAndPhase)
{
    AppModel &model = makeModel();
    struct Row {
        std::string name;
        bool help;
        QString mode;
        bool systemAudio;
        SessionPhase phase;
        QString expected;
    };
    const QString live = QStringLiteral("live");
    // The first row has everything else in order, so only the switch can explain its text. The
    // later rows keep the switch on and depart from a working live session in mode, source or
    // phase.
    const std::vector<Row> rows {
        { "switch off wins", false, live, true, SessionPhase::listening,
          QStringLiteral("Automatic help is off") },
        { "practice mode", true, QStringLiteral("practice"), true, SessionPhase::listening,
          QStringLiteral("Choose Live interview in Prepare") },
        { "missing meeting audio", true, live, false, SessionPhase::listening,
          QStringLiteral("Select your microphone and meeting audio") },
        { "reconnecting", true, live, true, SessionPhase::reconnecting,
          QStringLiteral("Connecting — please wait") },
        { "listening shows the check status", true, live, true, SessionPhase::listening,
          QStringLiteral("Waiting for a completed question") },
        { "paused", true, live, true, SessionPhase::paused,
          QStringLiteral("Paused — no audio is being captured") },
        { "finalizing", true, live, true, SessionPhase::finalizing,
          QStringLiteral("Finishing your session") },
        { "completed", true, live, true, SessionPhase::completed,
          QStringLiteral("Ready — press Start in Prepare") },
    };
    // One model serves all the rows, so each pass sets every input again and nothing carries over
    // from the row before.
    for (const Row &row : rows) {
        model.setAutomaticHelp(row.help);
        model.setMode(row.mode);
        model.setMicrophone(true);
        model.setSystemAudio(row.systemAudio);
        model.setPhase(row.phase);
        EXPECT_EQ(model.automaticHelpStatus(), row.expected) << row.name;
    }
}

// Speech drops a pending automatic answer; with none pending, the panel has
// nothing to redo for each piece of speech, some twenty-five times a second.
TEST_F(AutomaticHelpTest, SpeechWithNoAnswerPendingChangesNothingThePanelShows)
{
    AppModel &model = makeModel();
    listen(model);
    // QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds pointers to
    // the spies.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // Deducing the braced list works only while these signals share one signature; a signal with
    // different parameters needs a spy of its own.
    for (const auto change :
         { &AppModel::answerCheckInProgressChanged, &AppModel::automaticAnswerStreamingChanged,
           &AppModel::answerChanged, &AppModel::answerQuestionChanged,
           &AppModel::answerTurnIDChanged, &AppModel::overlayConversationChanged,
           &AppModel::listeningMessageChanged, &AppModel::automaticHelpChanged })
        spies.push_back(std::make_unique<QSignalSpy>(&model, change));

    // The 960 bytes are 480 samples of 16 bits. Stepping two bytes at a time gives -20000 at
    // offset 0, 20000 at 2, -20000 at 4 and so on, a loud signal that counts as speech.
    QByteArray loud(960, Qt::Uninitialized);
    for (qsizetype i = 0; i < loud.size(); i += 2)
        qToLittleEndian<qint16>(i % 4 ? 20000 : -20000, loud.data() + i);
    // Even frames come from the microphone and odd ones from system audio, 0.1 s apart, so speech
    // from both sides is covered.
    for (int i = 0; i < 6; ++i)
        fixture->services.capture->deliver(AudioFrame(i % 2 ? Track::system : Track::microphone,
                                                      quint64(i), 1000.0 + 0.1 * i, loud));

    // Without this check the zero counts below would also pass if the audio had never reached the
    // model.
    EXPECT_GT(model.assistance().lastConversationActivity(), 0) << "the speech was heard";
    for (const auto &spy : spies)
        EXPECT_EQ(spy->count(), 0) << spy->signal().toStdString();
}

// A check under way when the screen locks, whether the user asked for it or
// not, never brings the panel over the locked screen when its answer comes;
// the unlock brings back the panel as it was.
class CheckWhileLocked : public AutomaticHelpTest, public testing::WithParamInterface<bool> { };

TEST_P(CheckWhileLocked, leavesThePanelAwayWhenItsAnswerArrives)
{
    const bool requested = GetParam();
    // The gap of 0.3 s leaves time to lock the screen after the request has arrived and before the
    // result does.
    verdict.gap = 0.3;
    AppModel &model = askedModel();
    auto overlay = std::make_unique<FakeOverlay>();
    FakeOverlay &panel = *overlay;
    model.installOverlay(std::move(overlay));
    // The panel starts out visible so that the lock has something to hide and the unlock something
    // to bring back.
    panel.visible = true;

    if (requested)
        model.answerNow();
    else
        model.checkAutomaticHelp();
    ASSERT_TRUE(settle([&] { return backend.count("POST", automaticPath) == 1; }));
    model.setScreenLocked(ScreenLockSource::session, true);
    ASSERT_TRUE(checkEnded(model));
    // The extra wait catches a panel that would be shown only after the check has ended.
    idle(400);
    EXPECT_TRUE(panel.shows.empty());
    EXPECT_FALSE(panel.visible);

    model.setScreenLocked(ScreenLockSource::session, false);
    EXPECT_TRUE(panel.visible);
    // The panel is visible again with no entry in the list of shows, so the unlock restores it and
    // does not present the answer anew.
    EXPECT_TRUE(panel.shows.empty());
}

// The name function gives each case a readable suffix. Google Test needs these to be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(AutomaticHelp, CheckWhileLocked, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("askedFor") : std::string("automatic");
                         });

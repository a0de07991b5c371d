/*
 * Drives the app model's manual ways of asking (a typed question, a screenshot, a practice run)
 * against a fake backend and fake services, then checks what was posted to /v1/assist and what the
 * model shows and saves. The usual course is to make the model, give it a session record, install
 * a reply handler, ask, and wait with settle until the model is no longer busy. Replies are built
 * by deltas, whose gap between events decides whether a test can act in the middle of a stream.
 * Where a test expects nothing to happen, it waits with idle first, so that a late request or
 * piece has time to show up.
 */
#include "AssistFixture.h"

#include "UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Spelled out by hand so that the expected context does not depend on the code under test: an
// extra or renamed key in the request's profile fails the comparison.
QJsonObject profileJson(const CandidateProfile &profile)
{
    return { { QStringLiteral("role"), profile.role },
             { QStringLiteral("experience"), profile.experience },
             { QStringLiteral("jobDescription"), profile.jobDescription } };
}

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever order they were
// filled in, and a mismatch prints as readable JSON.
QString text(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Gives one delta event per piece and a closing completed event, so three pieces make four events.
// The ID must be the one read from the request being answered, which is why handlers call this
// instead of preparing a reply beforehand.
FakeReply deltas(const QString &id, const QStringList &pieces, double gap)
{
    std::vector<QJsonObject> events;
    for (const QString &piece : pieces)
        events.push_back({ { QStringLiteral("type"), QStringLiteral("delta") },
                           { QStringLiteral("requestID"), id },
                           { QStringLiteral("text"), piece } });
    events.push_back({ { QStringLiteral("type"), QStringLiteral("completed") },
                       { QStringLiteral("requestID"), id } });
    return FakeReply::events(events, gap);
}

} // namespace

// What each way of asking sends as the request's context, key for key.
TEST_F(AssistTest, ContextOfManualScreenAndPracticeRequests)
{
    AppModel &model = makeModel();
    CandidateProfile profile;
    profile.role = QStringLiteral("Data engineer");
    profile.experience = QStringLiteral("Five years of pipelines");
    profile.jobDescription = QStringLiteral("Build the ingestion");
    model.setProfile(profile);

    // The latest final segment ends at 400000 ms: one ending exactly at
    // 100000 ms is inside the five minutes, one ending before is not, and
    // interim ones are never sent.
    const TranscriptSegment early = segment(Track::system, 0, 99'999, QStringLiteral("too early"));
    // Starts before the window opens at 100000 ms but ends on it, which shows that a segment's end
    // decides, not its start.
    const TranscriptSegment edge
        = segment(Track::microphone, 90'000, 100'000, QStringLiteral("edge"));
    // Its times lie well inside the window, so only the final argument, false, can keep it out.
    const TranscriptSegment interim
        = segment(Track::system, 350'000, 390'000, QStringLiteral("interim"), false);
    const TranscriptSegment latest
        = segment(Track::system, 380'000, 400'000, QStringLiteral("What about Kafka?"));
    const SessionRecord record = recordWith({ early, edge, interim, latest });

    HeldScreenshot shot;
    // The length is given because the data is raw bytes, not text. Ten bytes become the sixteen
    // base64 characters expected further down.
    shot.png = QByteArray("\x89PNG-bytes", 10);
    // The 890 ms are there to be dropped: the request carries whole seconds, cut off and not
    // rounded up to 05:06:08.
    shot.capturedAt = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    shot.contextID = QUuid::createUuid();

    // Both kept segments in record order, serialised the way the request is expected to carry
    // them.
    const QJsonArray windowed { edge.toJson(), latest.toJson() };
    const QString practicePrompt = QStringLiteral(
        "Ask me one interview question for my target role. Label it AI interviewer. Do not "
        "provide a candidate answer.");

    // snapshot and image are separate because they can disagree: a snapshot without an image still
    // sends the screen action, only with no image key.
    struct Row {
        std::string name;
        QString prompt;
        bool snapshot;
        std::optional<HeldScreenshot> image;
        bool practice;
        QJsonObject expected;
    };
    const auto context = [&](QString action, QString prompt, QJsonArray segments) {
        return QJsonObject { { QStringLiteral("locale"), QStringLiteral("en") },
                             { QStringLiteral("action"), action },
                             { QStringLiteral("prompt"), prompt },
                             { QStringLiteral("profile"), profileJson(profile) },
                             { QStringLiteral("segments"), segments } };
    };
    // Built apart from the other rows because the image key is present only when there is an
    // image; an empty or null one would fail the text comparison.
    QJsonObject withImage
        = context(QStringLiteral("screen"), QStringLiteral("Explain this "), windowed);
    withImage.insert(
        QStringLiteral("image"),
        QJsonObject { { QStringLiteral("png"), QStringLiteral("iVBORy1ieXRlcw==") },
                      { QStringLiteral("capturedAt"), QStringLiteral("2026-03-04T05:06:07Z") },
                      { QStringLiteral("contextID"), uuidText(shot.contextID) } });
    const std::vector<Row> rows {
        { "typed question with transcript sends answer, untrimmed", QStringLiteral("  Kafka?\n"),
          false, std::nullopt, false,
          context(QStringLiteral("answer"), QStringLiteral("  Kafka?\n"), windowed) },
        { "complete screenshot sends screen with its image", QStringLiteral("Explain this "), true,
          shot, false, withImage },
        { "incomplete screenshot sends screen without image", QString(), true, std::nullopt, false,
          context(QStringLiteral("screen"), QString(), windowed) },
        { "practice asks for one question without a transcript", QString(), false, std::nullopt,
          true, context(QStringLiteral("practice"), practicePrompt, QJsonArray()) },
    };

    for (const Row &row : rows) {
        // Set afresh for each row, because a finished answer is stored in the current record and
        // would otherwise carry over into the next row.
        model.setCurrent(record);
        model.setPhase(SessionPhase::completed);
        model.setPrompt(row.prompt);
        fixture->services.screen->snapshot = row.snapshot;
        fixture->services.screen->image = row.image;
        // The backend keeps requests from earlier rows, so each row counts from here instead of
        // from zero.
        const int before = backend.count("POST", QStringLiteral("/v1/assist"));
        if (row.practice)
            model.practice();
        else
            model.ask();
        ASSERT_TRUE(settle([&] { return !model.busy(); })) << row.name;
        const auto sent = backend.requestsTo("POST", QStringLiteral("/v1/assist"));
        // Has to be fatal: last() below must not be called on an empty list.
        ASSERT_EQ(sent.size(), before + 1) << row.name;
        EXPECT_EQ(text(sent.last().json().value(QStringLiteral("context")).toObject()),
                  text(row.expected))
            << row.name;
        // This matters for practice too, although its row starts with an empty prompt: practice
        // puts its instruction into the composer, and a sent request must clear it.
        EXPECT_EQ(model.prompt(), QString()) << row.name;
        EXPECT_FALSE(fixture->services.screen->snapshot)
            << row.name << ": a screenshot serves one request";
    }
}

// A second ask while the first streams takes over: the first is cancelled on
// the backend exactly once and none of its later pieces lands.
TEST_F(AssistTest, SecondAskSupersedesTheFirst)
{
    AppModel &model = makeModel();
    model.setCurrent(
        recordWith({ segment(Track::system, 0, 1000, QStringLiteral("Tell me about you")) }));

    QString firstID;
    // An empty firstID marks the first request. Its reply is slow, with gaps of 0.3, to leave room
    // for the second ask; the second reply is quick.
    backend.setHandler("POST", QStringLiteral("/v1/assist"), [&](const FakeHttpRequest &request) {
        const QString id = request.json().value(QStringLiteral("requestID")).toString();
        if (firstID.isEmpty()) {
            firstID = id;
            return deltas(
                id,
                { QStringLiteral("first "), QStringLiteral("late-1 "), QStringLiteral("late-2 ") },
                0.3);
        }
        return deltas(id, { QStringLiteral("second "), QStringLiteral("answer") }, 0.01);
    });

    model.setPrompt(QStringLiteral("First question"));
    model.ask();
    // Waiting for exactly the first piece places the second ask between "first " and "late-1 ".
    // Once another piece had landed, this equality could no longer hold.
    ASSERT_TRUE(settle([&] { return model.answer() == QStringLiteral("first "); }));
    model.setPrompt(QStringLiteral("Second question"));
    model.ask();
    // Checked without waiting: the takeover must not pass through an idle state, or the settle
    // below could return before the second answer had arrived.
    EXPECT_TRUE(model.busy());
    ASSERT_TRUE(settle([&] { return !model.busy(); }));
    // Outlasts the two gaps of 0.3 after which the late pieces would have come, so a stream still
    // being read would spoil the checks below.
    idle(800);

    EXPECT_EQ(model.answer(), QStringLiteral("second answer"));
    EXPECT_EQ(model.answerQuestion(), QStringLiteral("Second question"));
    // The superseded answer becomes a finished turn with the text it had so far. The answer being
    // shown is not part of this list.
    ASSERT_EQ(model.overlayConversation().size(), 1);
    EXPECT_EQ(model.overlayConversation().first().question(), QStringLiteral("First question"));
    EXPECT_EQ(model.overlayConversation().first().answer(), QStringLiteral("first "));
    // Comparing the whole list covers both the ID and the count, so a repeated cancel fails as
    // well.
    EXPECT_EQ(backend.cancelledAnswers(), QStringList { firstID });
    // Only the answer that ran to its end is saved; being superseded is neither saved nor reported
    // as an error.
    EXPECT_EQ(model.current()->savedSuggestions, QStringList { QStringLiteral("second answer") });
    EXPECT_EQ(model.error(), std::nullopt);
}

// Three cases that leave no saved answer, run one after another on the same model. The later ones
// therefore compare with counts taken just before them.
TEST_F(AssistTest, FailuresCancellationAndRefusals)
{
    AppModel &model = makeModel();
    model.setCurrent(recordWith({ segment(Track::system, 0, 1000, QStringLiteral("Question")) }));

    // A stream that breaks after some text keeps it, marked incomplete once.
    backend.setHandler("POST", QStringLiteral("/v1/assist"), [](const FakeHttpRequest &request) {
        const QString id = request.json().value(QStringLiteral("requestID")).toString();
        FakeReply reply = deltas(id, { QStringLiteral("Partial") }, 0.01);
        // Removes the closing completed event, so the stream ends after its text without having
        // said that it was finished.
        reply.chunks.pop_back();
        return reply;
    });
    // No prompt is set: the transcript in the record is context enough for an ask to go ahead.
    model.ask();
    ASSERT_TRUE(settle([&] { return !model.busy(); }));
    EXPECT_EQ(model.answer(), QStringLiteral("Partial\n\n[Incomplete response]"));
    EXPECT_TRUE(model.error().has_value());
    EXPECT_FALSE(model.current()->savedSuggestions.has_value());

    // Cancelling while nothing runs sends nothing.
    const int deletes = backend.cancelledAnswers().size();
    model.cancelAnswer();
    idle(50);
    EXPECT_EQ(backend.cancelledAnswers().size(), deletes);
    EXPECT_FALSE(model.busy());

    // A synthetic test account uploads nothing, and the composer stays.
    fixture->services.auth->realAccount = false;
    const int asked = backend.count("POST", QStringLiteral("/v1/assist"));
    model.setPrompt(QStringLiteral("Kept"));
    model.ask();
    idle(50);
    EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/assist")), asked);
    // The refusal replaces the error left by the broken stream, and keeping the prompt lets the
    // user send it after signing in.
    EXPECT_EQ(model.error(),
              QStringLiteral("Sign in to a configured backend account. No content was uploaded."));
    EXPECT_EQ(model.prompt(), QStringLiteral("Kept"));
}

// With no record, a prompt of nothing but whitespace counts as no question, even though a prompt
// with text in it is sent untrimmed.
TEST_F(AssistTest, AskWithoutContextOpensTheSourcesPage)
{
    AppModel &model = makeModel();
    int opened = 0;
    model.openLibrary = [&] { ++opened; };
    model.setPrompt(QStringLiteral(" \n "));
    model.ask();
    idle(30);
    EXPECT_EQ(model.page(), QStringLiteral("sources"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(model.notice(), QStringLiteral("Choose context or type a question."));
    EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/assist")), 0);
}

// An answer may not grow without bound: past 1,000,000 characters the stream
// ends as an incomplete one, with the marker once and nothing saved.
TEST_F(AssistTest, AnswerPastItsLimitEndsIncomplete)
{
    AppModel &model = makeModel();
    model.setCurrent(recordWith({ segment(Track::system, 0, 1000, QStringLiteral("Question")) }));
    const QString piece(100'000, QLatin1Char('x'));
    backend.setHandler("POST", QStringLiteral("/v1/assist"), [&](const FakeHttpRequest &request) {
        const QString id = request.json().value(QStringLiteral("requestID")).toString();
        // Twelve pieces make 1,200,000 characters. The first ten fill the limit exactly, so the
        // eleventh is the one that goes past it.
        return deltas(id, QStringList(12, piece), 0);
    });
    model.ask();
    // Waits with a larger limit than the other tests, since about a million characters have to
    // pass through the model.
    ASSERT_TRUE(settle([&] { return !model.busy(); }, 20'000));
    const QString marker = QStringLiteral("\n\n[Incomplete response]");
    // The marker comes on top of the limit: 1,000,000 characters of answer plus its own 23.
    EXPECT_EQ(model.answer().size(), 1'000'000 + marker.size());
    EXPECT_TRUE(model.answer().endsWith(marker));
    EXPECT_EQ(model.answer().count(QStringLiteral("[Incomplete response]")), 1);
    EXPECT_EQ(model.error(), QStringLiteral("Response incomplete."));
    EXPECT_FALSE(model.current()->savedSuggestions.has_value());
}

// An answer asked for before the screen locked streams on behind the lock,
// and one asked for while it is locked lands too, yet neither brings the
// panel over the locked screen; the unlock brings it back as it was.
TEST_F(AssistTest, AnswersWhileTheScreenIsLockedLeaveThePanelAway)
{
    AppModel &model = makeModel();
    auto overlay = std::make_unique<FakeOverlay>();
    // Taken before the move, since the model owns the overlay from then on; the reference is good
    // for as long as the model keeps it.
    FakeOverlay &panel = *overlay;
    model.installOverlay(std::move(overlay));
    model.setCurrent(
        recordWith({ segment(Track::system, 0, 1000, QStringLiteral("Tell me about you")) }));
    backend.setHandler("POST", QStringLiteral("/v1/assist"), [&](const FakeHttpRequest &request) {
        const QString id = request.json().value(QStringLiteral("requestID")).toString();
        // The gap keeps the first answer streaming while the lock is set below.
        return deltas(id, { QStringLiteral("an "), QStringLiteral("answer") }, 0.2);
    });

    model.setPrompt(QStringLiteral("First question"));
    model.ask();
    // Shown within ask itself, before any event is processed. This single entry is the baseline
    // for the rest of the test.
    ASSERT_EQ(panel.shows, std::vector<bool> { false });
    model.setScreenLocked(ScreenLockSource::session, true);
    EXPECT_FALSE(panel.visible);
    ASSERT_TRUE(settle([&] { return !model.busy(); }));
    EXPECT_EQ(model.answer(), QStringLiteral("an answer"));

    model.setPrompt(QStringLiteral("Second question"));
    model.ask();
    ASSERT_TRUE(settle([&] { return !model.busy(); }));
    EXPECT_EQ(model.answerQuestion(), QStringLiteral("Second question"));
    EXPECT_EQ(panel.shows, std::vector<bool> { false });
    EXPECT_FALSE(panel.visible);

    model.setScreenLocked(ScreenLockSource::session, false);
    EXPECT_TRUE(panel.visible);
    // The unlock makes the panel visible without another recorded show, so it must not be
    // implemented as a fresh show call.
    EXPECT_EQ(panel.shows, std::vector<bool> { false });
}

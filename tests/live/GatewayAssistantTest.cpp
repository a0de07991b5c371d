/*
 * Runs the manual and the automatic answer request against a scripted backend and checks what
 * reaches the caller: the texts received, the final result and the kind of error. Each test queues
 * a reply for a path, starts the call through one of two fixture helpers or directly, and waits
 * for it to finish. Small builders write the event lines, and tables of cases feed them to one
 * shared test body per stream. The later tests cover requests, split and large bodies, failed
 * replies, dropped connections and cancellation. A reply has to be queued before its call starts.
 */
#include "backend/GatewayAssistant.h"
#include "CaseName.h"
#include "LiveTestFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using ::PrintTo;

const QUuid requestID = QUuid::fromString(QStringLiteral("0B6E2D4A-8C1F-4E3B-9A7D-5F2C1E8B4D60"));
const QUuid otherID = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
const QUuid sessionID = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE"));
// Also serves as the one source in the sample answers, so answerJson() and answer() have to agree
// on it.
const QUuid candidateID = QUuid::fromString(QStringLiteral("6F1A4C1E-3B7D-4E59-9C0A-2D5B8E7F1A23"));
// The two spellings of one identifier tell the streams apart: the manual one matches the upper
// case text exactly, while the automatic one accepts either.
const QString upperID = requestID.toString(QUuid::WithoutBraces).toUpper();
const QString lowerID = requestID.toString(QUuid::WithoutBraces).toLower();
const QString otherText = otherID.toString(QUuid::WithoutBraces).toUpper();

// Writes the space after "data:", without which both streams skip the line, and no line end. The
// caller or the reply adds that, so a test can choose LF, CRLF or none.
QByteArray data(const QJsonObject &event)
{
    return "data: " + QJsonDocument(event).toJson(QJsonDocument::Compact);
}

QByteArray delta(const QString &text, const QString &id = upperID)
{
    return data({ { "type", "delta" }, { "requestID", id }, { "text", text } });
}

QByteArray completed(const QString &id = upperID)
{
    return data({ { "type", "completed" }, { "requestID", id } });
}

// Without a message the key is left out altogether, which is not the same as an empty text: the
// stream then has to supply its own words.
QByteArray manualError(std::optional<QString> message, const QString &id = upperID)
{
    QJsonObject event { { "type", "error" }, { "requestID", id } };
    if (message)
        event.insert("message", *message);
    return data(event);
}

// Question and source are the same as in answer(), so a parsed result compares equal to answer()
// of the same text as long as the decision is the default one.
QJsonObject answerJson(const QString &answer, const QString &decision = QStringLiteral("suggest"))
{
    return QJsonObject { { "decision", decision },
                         { "question", "What did you lead?" },
                         { "answer", answer },
                         { "sourceIDs",
                           QJsonArray { candidateID.toString(QUuid::WithoutBraces).toUpper() } } };
}

// Result and message are written only when given, so a test can leave out a part that the event
// would normally have.
QByteArray automaticEvent(const QString &type, std::optional<QJsonObject> result = std::nullopt,
                          const QString &id = upperID,
                          std::optional<QString> message = std::nullopt)
{
    QJsonObject event { { "type", type }, { "requestID", id } };
    if (result)
        event.insert("result", *result);
    if (message)
        event.insert("message", *message);
    return data(event);
}

// What the client should make of answerJson() with the same text, with the source turned from text
// back into an identifier.
AutomaticAnswer answer(const QString &text)
{
    return AutomaticAnswer { "suggest", "What did you lead?", text, { candidateID } };
}

// The body as the backend writes it: the given lines, each ending in LF.
FakeReply streamOf(const std::vector<QByteArray> &lines)
{
    return FakeReply::lines(lines);
}

// The same bytes, one per write.
FakeReply bytewise(const QByteArray &body)
{
    FakeReply reply;
    reply.contentType = "text/event-stream";
    reply.streamed = true;
    // One chunk per byte, so line ends and multi-byte characters are all cut apart. The body is
    // sent as it stands, and any line end has to be in it already.
    for (const char byte : body)
        reply.chunks.emplace_back(1, byte);
    return reply;
}

// What one call brought: the texts in the order of the callbacks, and an error only if the call
// failed.
struct Outcome {
    QStringList received;
    std::optional<RequestError> error;
};

class AnswerStreamTest : public LiveTest {
protected:
    // Runs one call to its end. If it does not finish in time, the EXPECT reports it and the error
    // stays empty, because the result is read only from a finished call.
    Outcome manual(std::shared_ptr<CancellationToken> cancellation = {})
    {
        Outcome outcome;
        const auto call = Running(GatewayAssistant::stream(
            auth.get(), clock, requestID, QJsonObject { { "language", "en" } },
            [&](const QString &text) { outcome.received.append(text); }, cancellation));
        EXPECT_TRUE(call.finish(10'000));
        if (call.done() && !call.result())
            outcome.error = call.result().error();
        return outcome;
    }

    // Once the call has finished, exactly one of the error and the answer is set. Of each preview
    // only the answer text is kept.
    std::pair<Outcome, std::optional<AutomaticAnswer>> automatic(bool requested = false)
    {
        Outcome outcome;
        std::optional<AutomaticAnswer> result;
        const auto call = Running(GatewayAssistant::automatic(
            auth.get(), clock, requestID, sessionID, candidateID, requested,
            QJsonObject { { "language", "en" } },
            [&](const AutomaticAnswer &preview) { outcome.received.append(preview.answer); }));
        EXPECT_TRUE(call.finish(10'000));
        if (call.done()) {
            if (call.result())
                result = *call.result();
            else
                outcome.error = call.result().error();
        }
        return { outcome, result };
    }
};

// ---- the manual stream

struct ManualCase {
    const char *name;
    std::vector<QByteArray> lines;
    QStringList deltas;
    // No value: the call succeeds.
    std::optional<QString> error;
    // Only gateway errors have their message compared. A row with another kind gives an empty text
    // as its error merely to say that the call must fail.
    RequestErrorKind kind = RequestErrorKind::gateway;
};

class ManualStream : public AnswerStreamTest, public ::testing::WithParamInterface<ManualCase> { };

TEST_P(ManualStream, handlesEachEvent)
{
    const ManualCase &test = GetParam();
    backend.queueReply("POST", "/v1/assist", streamOf(test.lines));
    const Outcome outcome = manual();
    // Checked for failing calls too: deltas that came before an error must still have been
    // delivered.
    EXPECT_EQ(outcome.received, test.deltas);
    if (test.error) {
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, test.kind);
        if (test.kind == RequestErrorKind::gateway) {
            EXPECT_EQ(outcome.error->failure, (GatewayFailure { *test.error, std::nullopt }));
        }
    } else {
        EXPECT_FALSE(outcome.error.has_value()) << outcome.error->description().toStdString();
    }
}

// For a stream that ends without "completed". An error event without a message and a line over the
// limit give the shorter "Response incomplete." instead.
const QString incomplete = QStringLiteral("Response incomplete. Retry when ready.");

// "completed" does not stop the reading, since a delta after it still arrives, but a line that is
// not JSON does end the call. Events of other requests are passed over whatever their type, and so
// is valid JSON that is not an object. A "data:" line without the space does not count even if it
// says "completed". In the last row the text alone is as long as the line limit, so the JSON
// around it puts the line over.
INSTANTIATE_TEST_SUITE_P(
    GatewayAssistant, ManualStream,
    ::testing::Values(
        ManualCase { "deltas_in_order_then_completed",
                     { delta("Start "), "", delta("with"), "", completed() },
                     { "Start ", "with" },
                     std::nullopt },
        ManualCase { "no_completed_is_incomplete_after_every_delta",
                     { delta("Start "), delta("with") },
                     { "Start ", "with" },
                     incomplete },
        ManualCase { "delta_after_completed_still_arrives",
                     { delta("a"), completed(), delta("b") },
                     { "a", "b" },
                     std::nullopt },
        ManualCase { "other_requests_are_ignored_even_their_error_and_completed",
                     { delta("theirs", otherText),
                       manualError(QStringLiteral("Not yours."), otherText), completed(otherText),
                       delta("mine") },
                     { "mine" },
                     incomplete },
        ManualCase { "lower_case_identifier_is_another_request",
                     { delta("x", lowerID), completed(lowerID) },
                     {},
                     incomplete },
        ManualCase { "not_json_ends_with_a_parse_error",
                     { delta("a"), "data: [DONE]", completed() },
                     { "a" },
                     QString(),
                     RequestErrorKind::decoding },
        ManualCase {
            "arrays_and_bare_values_are_skipped",
            { "data: [1,2]", "data: \"text\"", "data: 42", "data: null", delta("a"), completed() },
            { "a" },
            std::nullopt },
        ManualCase {
            "lines_that_are_not_data_lines_are_ignored",
            { ": keep-alive", "event: delta", "id: 7", "retry: 1000",
              "data:"
                  + QJsonDocument(QJsonObject { { "type", "completed" }, { "requestID", upperID } })
                        .toJson(QJsonDocument::Compact),
              delta("a") },
            { "a" },
            incomplete },
        ManualCase { "values_of_another_type_count_as_absent",
                     { data({ { "type", "delta" }, { "requestID", upperID }, { "text", 5 } }),
                       data({ { "type", "completed" }, { "requestID", QJsonArray { upperID } } }),
                       completed() },
                     {},
                     std::nullopt },
        ManualCase { "error_event_with_message",
                     { delta("a"), manualError(QStringLiteral("Model overloaded.")) },
                     { "a" },
                     QStringLiteral("Model overloaded.") },
        ManualCase { "error_event_without_message",
                     { manualError(std::nullopt) },
                     {},
                     QStringLiteral("Response incomplete.") },
        ManualCase { "crlf_line_endings",
                     { delta("a") + "\r", "\r", completed() + "\r" },
                     { "a" },
                     std::nullopt },
        ManualCase {
            "line_beyond_the_generous_limit_is_incomplete",
            { delta(QString(GatewayAssistant::manualLineLimit, QLatin1Char('x'))), completed() },
            {},
            QStringLiteral("Response incomplete.") }),
    CaseName());

// ---- the automatic check

struct AutomaticCase {
    const char *name;
    std::vector<QByteArray> lines;
    QStringList previews;
    // Just the text of the expected answer; answer() fills in the rest. When it is set, `error`
    // and `kind` are not looked at.
    std::optional<QString> result;
    std::optional<QString> error;
    RequestErrorKind kind = RequestErrorKind::gateway;
};

class AutomaticCheck : public AnswerStreamTest,
                       public ::testing::WithParamInterface<AutomaticCase> { };

TEST_P(AutomaticCheck, handlesEachEvent)
{
    const AutomaticCase &test = GetParam();
    backend.queueReply("POST", "/v1/assist/automatic", streamOf(test.lines));
    const auto [outcome, result] = automatic();
    EXPECT_EQ(outcome.received, test.previews);
    if (test.result) {
        ASSERT_TRUE(result.has_value()) << outcome.error->description().toStdString();
        // Compares the whole answer, so decision, question and sources have to come through as
        // well as the text.
        EXPECT_EQ(*result, answer(*test.result));
    } else {
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, test.kind);
        if (test.kind == RequestErrorKind::gateway) {
            EXPECT_EQ(outcome.error->failure, (GatewayFailure { *test.error, std::nullopt }));
        }
    }
}

// Used both for a stream that brings no usable "completed" and for an error event without a
// message.
const QString interrupted = QStringLiteral("Answer interrupted. Please retry.");
const QString tooLong = QStringLiteral("Answer exceeded the response limit.");

// A "preview" data line of exactly `size` bytes, "data: " included.
QByteArray previewOfSize(qsizetype size)
{
    // Measures the line with an empty answer first, then fills up the rest with letters that take
    // one byte each in JSON. A size below that of the shell adds nothing, so previewOfSize(0) is
    // the shell itself.
    const QByteArray shell = automaticEvent("preview", answerJson(QString()));
    return automaticEvent("preview", answerJson(QString(size - shell.size(), QLatin1Char('x'))));
}

// An answer that lacks a required key, for the row that expects a decoding error.
QJsonObject withoutSources()
{
    QJsonObject result = answerJson("a");
    result.remove("sourceIDs");
    return result;
}

// Stricter than the manual stream about the shape of an event: a missing or malformed request
// identifier, or a result without sources, fails the call as a decoding error instead of being
// passed over. Identifiers match in either case, and the last "completed" wins. The limit counts
// the bytes of a line with its "data: " prefix: 39,999 are read and 40,000 are refused. The
// preview expected from the longest line is 39,999 less the length of the empty shell.
INSTANTIATE_TEST_SUITE_P(
    GatewayAssistant, AutomaticCheck,
    ::testing::Values(
        AutomaticCase { "completed_result_is_returned_after_previews",
                        { automaticEvent("preview", answerJson("Start")), "",
                          automaticEvent("completed", answerJson("Start with the situation.")) },
                        { "Start" },
                        "Start with the situation.",
                        std::nullopt },
        AutomaticCase { "preview_without_result_calls_nothing",
                        { automaticEvent("preview"), automaticEvent("completed", answerJson("b")) },
                        {},
                        "b",
                        std::nullopt },
        AutomaticCase { "later_completed_result_wins",
                        { automaticEvent("completed", answerJson("first")),
                          automaticEvent("completed", answerJson("second")) },
                        {},
                        "second",
                        std::nullopt },
        AutomaticCase { "completed_without_result_is_interrupted",
                        { automaticEvent("completed") },
                        {},
                        std::nullopt,
                        interrupted },
        AutomaticCase { "no_completed_is_interrupted",
                        { automaticEvent("preview", answerJson("a")) },
                        { "a" },
                        std::nullopt,
                        interrupted },
        AutomaticCase { "lower_case_identifier_is_the_same_request",
                        { automaticEvent("completed", answerJson("c"), lowerID) },
                        {},
                        "c",
                        std::nullopt },
        AutomaticCase {
            "other_requests_are_ignored",
            { automaticEvent("preview", answerJson("x"), otherText),
              automaticEvent("error", std::nullopt, otherText, QStringLiteral("Not yours.")),
              automaticEvent("completed", answerJson("d")) },
            {},
            "d",
            std::nullopt },
        AutomaticCase {
            "unknown_types_are_ignored",
            { automaticEvent("progress"), automaticEvent("completed", answerJson("e")) },
            {},
            "e",
            std::nullopt },
        AutomaticCase {
            "error_event_with_message",
            { automaticEvent("error", std::nullopt, upperID, QStringLiteral("Check failed.")) },
            {},
            std::nullopt,
            QStringLiteral("Check failed.") },
        AutomaticCase { "error_event_without_message",
                        { automaticEvent("error") },
                        {},
                        std::nullopt,
                        interrupted },
        AutomaticCase { "event_without_request_id_is_a_decoding_error",
                        { data({ { "type", "completed" }, { "result", answerJson("f") } }) },
                        {},
                        std::nullopt,
                        QString(),
                        RequestErrorKind::decoding },
        AutomaticCase { "request_id_that_is_not_a_uuid_is_a_decoding_error",
                        { data({ { "type", "completed" }, { "requestID", "req-1" } }) },
                        {},
                        std::nullopt,
                        QString(),
                        RequestErrorKind::decoding },
        AutomaticCase { "result_without_sources_is_a_decoding_error",
                        { automaticEvent("completed", withoutSources()) },
                        {},
                        std::nullopt,
                        QString(),
                        RequestErrorKind::decoding },
        AutomaticCase { "not_json_is_a_decoding_error",
                        { "data: [DONE]" },
                        {},
                        std::nullopt,
                        QString(),
                        RequestErrorKind::decoding },
        AutomaticCase {
            "data_without_space_is_ignored",
            { "data:{\"type\":\"error\"}", automaticEvent("completed", answerJson("g")) },
            {},
            "g",
            std::nullopt },
        AutomaticCase { "line_of_39999_bytes_is_read",
                        { previewOfSize(39'999), automaticEvent("completed", answerJson("h")) },
                        { QString(39'999 - previewOfSize(0).size(), QLatin1Char('x')) },
                        "h",
                        std::nullopt },
        AutomaticCase { "line_of_40000_bytes_exceeds_the_limit",
                        { previewOfSize(40'000), automaticEvent("completed", answerJson("i")) },
                        {},
                        std::nullopt,
                        tooLong }),
    CaseName());

TEST_F(AnswerStreamTest, requestsCarryIdentifiersContextAndHeaders)
{
    backend.queueReply("POST", "/v1/assist", streamOf({ completed() }));
    backend.queueReply("POST", "/v1/assist/automatic",
                       streamOf({ automaticEvent("completed", answerJson("a")) }));
    EXPECT_FALSE(manual().error.has_value());
    // The flag passed here has to turn up as "requested" in the body of the automatic request.
    EXPECT_TRUE(automatic(true).second.has_value());
    const auto manualRequests = backend.requestsTo("POST", "/v1/assist");
    const auto automaticRequests = backend.requestsTo("POST", "/v1/assist/automatic");
    // Asserted rather than expected, because first() below needs a request to be there.
    ASSERT_EQ(manualRequests.size(), 1);
    ASSERT_EQ(automaticRequests.size(), 1);
    // Compares the whole object, so an extra key would fail as well as a missing one. Identifiers
    // go out in upper case without braces, and the context is passed on unchanged.
    EXPECT_EQ(manualRequests.first().json(),
              (QJsonObject { { "requestID", upperID },
                             { "context", QJsonObject { { "language", "en" } } } }));
    // The backend itself is asked whether the token is one it accepts, so the test need not know
    // its value.
    EXPECT_TRUE(backend.accessTokenValid(manualRequests.first().bearer()));
    EXPECT_EQ(manualRequests.first().header("content-type"), "application/json");
    EXPECT_EQ(
        automaticRequests.first().json(),
        (QJsonObject { { "requestID", upperID },
                       { "sessionID", sessionID.toString(QUuid::WithoutBraces).toUpper() },
                       { "candidateID", candidateID.toString(QUuid::WithoutBraces).toUpper() },
                       { "requested", true },
                       { "context", QJsonObject { { "language", "en" } } } }));
    EXPECT_EQ(automaticRequests.first().header("accept"), "text/event-stream");
    EXPECT_TRUE(backend.accessTokenValid(automaticRequests.first().bearer()));
}

TEST_F(AnswerStreamTest, streamSplitAtEveryByteReadsTheSame)
{
    // The Arabic letters take two bytes each in UTF-8 and the emoji four, so sending single bytes
    // splits every one of them.
    const QString arabic = QStringLiteral("ابدأ بالموقف 🙂");
    // Mixes the line ends on purpose: CRLF with a blank line after the first delta, a bare CR
    // after the second and LF at the end. If the bare CR did not end a line, the second delta and
    // "completed" would run together and the call would fail.
    const QByteArray body = delta(arabic) + "\r\n\r\n" + delta(QStringLiteral(" ثم النتيجة")) + "\r"
        + completed() + "\n";
    backend.queueReply("POST", "/v1/assist", bytewise(body));
    const Outcome outcome = manual();
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.received, (QStringList { arabic, QStringLiteral(" ثم النتيجة") }));

    // The last line has no line end at all. It must still be read when the body ends, or there
    // would be no result.
    const QByteArray automaticBody = automaticEvent("preview", answerJson(arabic)) + "\n"
        + automaticEvent("completed", answerJson(arabic));
    backend.queueReply("POST", "/v1/assist/automatic", bytewise(automaticBody));
    const auto [previews, result] = automatic();
    EXPECT_EQ(previews.received, QStringList { arabic });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->answer, arabic);
}

TEST_F(AnswerStreamTest, characterSplitAcrossPacketsArrivesWhole)
{
    const QByteArray line = delta(QStringLiteral("سؤال"));
    // The two bytes are the UTF-8 form of one letter of the word. Adding 1 to their position puts
    // the cut between them, so the first chunk ends with half a character.
    const qsizetype inside = line.indexOf("\xd8\xa4") + 1;
    FakeReply reply = streamOf({});
    // Replaces the chunks outright, so each line has to bring its own LF.
    reply.chunks = { line.left(inside), line.mid(inside) + "\n", completed() + "\n" };
    // The gap keeps the two halves from being joined into one packet, which would make the test
    // pass without testing the split.
    reply.chunkGap = 0.05;
    backend.queueReply("POST", "/v1/assist", reply);
    const Outcome outcome = manual();
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.received, QStringList { QStringLiteral("سؤال") });
}

TEST_F(AnswerStreamTest, burstFarLargerThanOneReadArrivesWholeAndInOrder)
{
    // Megabytes written at once, so the reply holds far more than is taken
    // from it at a time, and lines straddle the reads.
    QByteArray body;
    QStringList expected;
    for (int i = 0; body.size() < 3'000'000; ++i) {
        // The number shows up any line that is lost or out of order. The padding grows from 0 to
        // 96 letters and starts again, so line ends do not fall at regular distances.
        const QString text = QStringLiteral("word %1 ").arg(i) + QString(i % 97, QLatin1Char('x'));
        expected.append(text);
        body += delta(text) + "\n";
    }
    body += completed() + "\n";
    FakeReply reply = streamOf({});
    reply.chunks = { body };
    backend.queueReply("POST", "/v1/assist", reply);
    const Outcome outcome = manual();
    EXPECT_FALSE(outcome.error.has_value());
    // Stops here on a wrong count, before two very long lists are compared and printed.
    ASSERT_EQ(outcome.received.size(), expected.size());
    EXPECT_EQ(outcome.received, expected);
}

// ---- replies other than an event stream

struct ReplyCase {
    const char *name;
    FakeReply reply;
    // Compared for gateway errors only; for another kind the row's text has no effect.
    QString message;
    RequestErrorKind kind;
};

class FailedReply : public AnswerStreamTest, public ::testing::WithParamInterface<ReplyCase> { };

TEST_P(FailedReply, failsBothStreamsAlike)
{
    // The same reply is queued for both paths, since a reply that is no event stream must fail
    // alike whichever stream asked for it.
    backend.queueReply("POST", "/v1/assist", GetParam().reply);
    backend.queueReply("POST", "/v1/assist/automatic", GetParam().reply);
    const Outcome manualOutcome = manual();
    const auto [automaticOutcome, result] = automatic();
    for (const Outcome &outcome : { manualOutcome, automaticOutcome }) {
        EXPECT_TRUE(outcome.received.isEmpty());
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_EQ(outcome.error->kind, GetParam().kind);
        if (GetParam().kind == RequestErrorKind::gateway) {
            EXPECT_EQ(outcome.error->failure,
                      (GatewayFailure { GetParam().message, std::nullopt }));
        }
    }
}

// Changes the status of a reply that is otherwise good, so that nothing but the status can be the
// reason for its refusal.
FakeReply withStatus(FakeReply reply, int status)
{
    reply.status = status;
    return reply;
}

FakeReply longErrorBody(qsizetype padding)
{
    // QJsonObject keeps its keys sorted, so "error" is written before "pad" and the message lies
    // at the very start of the body. A body cut off within the padding still gives no message,
    // because what is left is not valid JSON.
    const QJsonObject body { { "pad", QString(padding, QLatin1Char('p')) },
                             { "error", QJsonObject { { "message", "Busy." } } } };
    return FakeReply::raw(503, QJsonDocument(body).toJson(QJsonDocument::Compact),
                          "application/json");
}

FakeReply droppedMidStream()
{
    FakeReply reply = FakeReply::lines({ ": opening", delta("never"), completed() });
    // The drop comes after the opening comment line, so neither the delta nor "completed" is sent.
    reply.dropAfterChunks = 1;
    return reply;
}

const QString unavailable = QStringLiteral("Gateway unavailable. Check your connection and setup.");

// Events under status 201 are refused although their lines are valid. The last two rows lie on
// either side of the 16,000 byte limit: 20,000 letters of padding get cut and lose the message,
// while 15,000 and the little JSON around them fit and give "Busy.".
INSTANTIATE_TEST_SUITE_P(
    GatewayAssistant, FailedReply,
    ::testing::Values(
        ReplyCase { "json_error_body_gives_its_message",
                    FakeReply::error(503, "The assistant is busy.", "busy"),
                    QStringLiteral("The assistant is busy."), RequestErrorKind::gateway },
        ReplyCase { "error_without_json_body_is_unavailable",
                    FakeReply::raw(502, "<html>Bad gateway</html>"), unavailable,
                    RequestErrorKind::gateway },
        ReplyCase { "status_201_with_events_is_not_read",
                    withStatus(FakeReply::lines({ delta("x", upperID), completed() }), 201),
                    unavailable, RequestErrorKind::gateway },
        ReplyCase { "status_204_is_not_an_answer", FakeReply::raw(204, {}, {}), unavailable,
                    RequestErrorKind::gateway },
        ReplyCase { "error_body_is_read_from_its_first_16000_bytes_only", longErrorBody(20'000),
                    unavailable, RequestErrorKind::gateway },
        ReplyCase { "short_error_body_is_read_whole", longErrorBody(15'000),
                    QStringLiteral("Busy."), RequestErrorKind::gateway }),
    CaseName());

// A body that ends with its connection cannot be told from one cut short by
// a dropped connection: both are streams that ended without "completed".
TEST_F(AnswerStreamTest, connectionDroppedMidStreamEndsIncomplete)
{
    backend.queueReply("POST", "/v1/assist", droppedMidStream());
    backend.queueReply("POST", "/v1/assist/automatic", droppedMidStream());
    const Outcome manualOutcome = manual();
    ASSERT_TRUE(manualOutcome.error.has_value());
    // The same drop is worded differently by the two streams, each using its own text for a
    // missing "completed".
    EXPECT_EQ(manualOutcome.error->description(), incomplete);
    const auto [automaticOutcome, result] = automatic();
    ASSERT_TRUE(automaticOutcome.error.has_value());
    EXPECT_EQ(automaticOutcome.error->description(), interrupted);
}

// ---- cancellation

TEST_F(AnswerStreamTest, cancellingAbortsTheReplyAndNothingLateArrives)
{
    FakeReply slow = FakeReply::lines({ delta("one"), delta("two"), delta("three"), completed() });
    // Spreads the four lines over about 0.9 seconds, so there is time to cancel between the first
    // and the second.
    slow.chunkGap = 0.3;
    backend.queueReply("POST", "/v1/assist", slow);
    const auto cancellation = std::make_shared<CancellationToken>();
    QStringList received;
    const auto call = Running(GatewayAssistant::stream(
        auth.get(), clock, requestID, {}, [&](const QString &text) { received.append(text); },
        cancellation));
    // Waits for the first delta, so that the cancel hits a stream that is already being read.
    ASSERT_TRUE(settle([&] { return !received.isEmpty(); }));
    cancellation->cancel();
    // 200 ms is less than the gap of 300 ms, so the call cannot have been ended by the next line.
    ASSERT_TRUE(call.finish(200)) << "the call ends without waiting for the rest of the stream";
    ASSERT_FALSE(call.result().has_value());
    EXPECT_EQ(call.result().error().kind, RequestErrorKind::cancelled);
    // Long enough for all the remaining lines to have been sent, so a late delta would show up in
    // the list.
    idle(1000);
    EXPECT_EQ(received, QStringList { "one" });
}

// A backend that starts an answer and then keeps the connection open, so
// only the client can end it.
TEST_F(AnswerStreamTest, cancellingClosesTheConnectionToTheBackend)
{
    // A plain server in place of the scripted backend, because the test has to see the socket
    // itself close.
    QTcpServer endless;
    ASSERT_TRUE(endless.listen(QHostAddress::LocalHost));
    QPointer<QTcpSocket> peer;
    bool answered = false;
    bool closedByClient = false;
    QObject::connect(&endless, &QTcpServer::newConnection, &endless, [&] {
        peer = endless.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead, peer, [&] {
            // The request may come in several packets; the flag makes sure the answer is written
            // once.
            if (!peer->readAll().isEmpty() && !answered) {
                answered = true;
                // Without a Content-Length and with nobody here closing the socket, the reply
                // stays open until the client leaves.
                peer->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: "
                            "close\r\n\r\n"
                            + delta("one") + "\n\n");
            }
        });
        QObject::connect(peer, &QTcpSocket::disconnected, peer, [&] { closedByClient = true; });
    });
    // Only the address changes. The credentials still come from the scripted backend and are saved
    // before the call, which needs them for its request.
    auth->setBaseURL(QStringLiteral("http://127.0.0.1:%1").arg(endless.serverPort()));
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    ASSERT_TRUE(credentials);
    ASSERT_TRUE(QCoro::waitFor(auth->save(*credentials)));

    const auto cancellation = std::make_shared<CancellationToken>();
    QStringList received;
    const auto call = Running(GatewayAssistant::stream(
        auth.get(), clock, requestID, {}, [&](const QString &text) { received.append(text); },
        cancellation));
    ASSERT_TRUE(settle([&] { return !received.isEmpty(); }));
    cancellation->cancel();
    ASSERT_TRUE(call.finish(500));
    EXPECT_EQ(call.result().error().kind, RequestErrorKind::cancelled);
    // The end of the call alone would not prove this: the client could report the cancel and still
    // leave the connection open.
    EXPECT_TRUE(settle([&] { return closedByClient; }, 2000)) << "the reply was not aborted";
}

TEST_F(AnswerStreamTest, cancellingBeforeTheReplyBeginsEndsTheCall)
{
    FakeReply late = FakeReply::lines({ automaticEvent("completed", answerJson("late")) });
    // The reply would begin after two seconds, so a call that ends within 500 ms did not wait for
    // it.
    late.delay = 2;
    backend.queueReply("POST", "/v1/assist/automatic", late);
    const auto cancellation = std::make_shared<CancellationToken>();
    QStringList previews;
    const auto call = Running(GatewayAssistant::automatic(
        auth.get(), clock, requestID, sessionID, candidateID, false, {},
        [&](const AutomaticAnswer &preview) { previews.append(preview.answer); }, cancellation));
    // The cancel must come after the request has reached the backend and before any reply.
    // Cancelling earlier would test the same as the next case.
    ASSERT_TRUE(settle([&] { return backend.count("POST", "/v1/assist/automatic") == 1; }));
    cancellation->cancel();
    ASSERT_TRUE(call.finish(500));
    ASSERT_FALSE(call.result().has_value());
    EXPECT_EQ(call.result().error().kind, RequestErrorKind::cancelled);
    EXPECT_TRUE(previews.isEmpty());
}

TEST_F(AnswerStreamTest, alreadyCancelledRequestIsNotSent)
{
    const auto cancellation = std::make_shared<CancellationToken>();
    // Cancelled before the call is even made: the call has to look at the token first, since a
    // token that was only watched for a later change would let the request go out.
    cancellation->cancel();
    const auto call
        = Running(GatewayAssistant::stream(auth.get(), clock, requestID, {}, {}, cancellation));
    ASSERT_TRUE(call.finish());
    EXPECT_EQ(call.result().error().kind, RequestErrorKind::cancelled);
    // The error kind alone would also fit a request that was sent and then aborted; the count
    // rules that out.
    EXPECT_EQ(backend.count("POST", "/v1/assist"), 0);
}

} // namespace

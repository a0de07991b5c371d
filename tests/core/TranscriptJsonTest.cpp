/*
 * Checks how transcript segments and whole transcripts pass between JSON and their C++ types, and
 * how UUIDs pass to text and back. The segment tests start from one valid document, and the
 * rejection table changes a single key of it per row, so a refusal can be pinned on that key.
 * Reading yields either a value or an error with a path and a problem.
 */
#include "TestJson.h"
#include "Transcript.h"
#include "UuidText.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <limits>
#include <optional>
#include <vector>

namespace {

// The id is in lower case, sequenceEnd is the largest signed 64-bit number, and speaker is a key
// the reader does not know. There is no correctedText, so a test that needs one adds it.
const char *validSegment = R"({
    "id": "6f9619ff-8b86-d011-b42d-00c04fc964ff",
    "track": "system",
    "startMS": 1200,
    "endMS": 3400,
    "revision": 3,
    "text": "Tell me about yourself",
    "final": true,
    "sequenceStart": 12,
    "sequenceEnd": 9223372036854775807,
    "speaker": "ignored"
})";

struct Rejection {
    const char *name;
    const char *key;
    // A JSON null differs from an absent value: the key stays and holds null, as in the "null
    // text" row.
    std::optional<QJsonValue> value; // absent: the key is removed
};

// 9223372036854775808 is one past the signed 64-bit maximum, which validSegment itself uses as an
// accepted sequenceEnd.
const std::vector<Rejection> segmentRejections {
    { "missing id", "id", std::nullopt },
    { "id that is not a UUID", "id", QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964fz") },
    { "id in braces", "id", QStringLiteral("{6f9619ff-8b86-d011-b42d-00c04fc964ff}") },
    { "id without hyphens", "id", QStringLiteral("6f9619ff8b86d011b42d00c04fc964ff") },
    { "unknown track", "track", QStringLiteral("speaker") },
    { "track in another case", "track", QStringLiteral("System") },
    { "start as text", "startMS", QStringLiteral("1200") },
    { "fractional end", "endMS", 3400.5 },
    { "revision beyond 64 bits", "revision", jsonValue("9223372036854775808") },
    { "missing text", "text", std::nullopt },
    { "null text", "text", QJsonValue::Null },
    { "correction that is not text", "correctedText", 5 },
    { "missing final", "final", std::nullopt },
    { "final as a number", "final", 1 },
    { "negative sequence start", "sequenceStart", -1 },
    { "sequence end beyond what JSON holds exactly", "sequenceEnd",
      jsonValue("18446744073709551615") },
    { "sequence end just past the signed range", "sequenceEnd", jsonValue("9223372036854775808") },
    { "missing sequence end", "sequenceEnd", std::nullopt },
};

} // namespace

TEST(TranscriptSegmentJson, readsEveryFieldAndIgnoresUnknownKeys)
{
    const auto segment = TranscriptSegment::fromJson(jsonObject(validSegment));
    ASSERT_TRUE(segment.has_value()) << qPrintable(segment.error().message());
    EXPECT_EQ(uuidText(segment->id), QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_EQ(segment->track, Track::system);
    EXPECT_EQ(segment->startMS, 1200);
    EXPECT_EQ(segment->endMS, 3400);
    EXPECT_EQ(segment->revision, 3);
    EXPECT_EQ(segment->text, QStringLiteral("Tell me about yourself"));
    EXPECT_EQ(segment->correctedText, std::nullopt);
    EXPECT_TRUE(segment->final);
    EXPECT_EQ(segment->sequenceStart, 12u);
    // The comparison is exact: a number that had passed through a double would have been rounded
    // up to 9223372036854775808.
    EXPECT_EQ(segment->sequenceEnd, quint64(std::numeric_limits<qint64>::max()));
}

TEST(TranscriptSegmentJson, writesUpperCaseIdAndCorrectionOnlyWhenPresent)
{
    TranscriptSegment segment = *TranscriptSegment::fromJson(jsonObject(validSegment));
    QJsonObject written = segment.toJson();
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(),
              QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    EXPECT_FALSE(written.contains(QStringLiteral("correctedText")));
    EXPECT_FALSE(written.contains(QStringLiteral("speaker")));
    // Of the ten keys read, speaker is dropped and no empty correctedText is added, which leaves
    // nine.
    EXPECT_EQ(written.size(), 9);

    // An empty correction is still a correction. If toJson() left it out, reading would give
    // nullopt and the round trip would no longer be equal.
    for (const QString &correction : { QString(), QStringLiteral("Tell me about yourself.") }) {
        segment.correctedText = correction;
        written = segment.toJson();
        EXPECT_EQ(written.value(QStringLiteral("correctedText")).toString(), correction);
        EXPECT_EQ(TranscriptSegment::fromJson(written), segment);
        // Going through text also covers number formatting and parsing, where a large sequenceEnd
        // could lose its last digits.
        const auto throughText = TranscriptSegment::fromJson(
            jsonObject(QJsonDocument(written).toJson(QJsonDocument::Compact).constData()));
        EXPECT_EQ(throughText, segment);
    }
}

TEST(TranscriptSegmentJson, nullCorrectionReadsAsAbsent)
{
    QJsonObject object = jsonObject(validSegment);
    object.insert(QStringLiteral("correctedText"), QJsonValue::Null);
    const auto segment = TranscriptSegment::fromJson(object);
    ASSERT_TRUE(segment.has_value());
    EXPECT_EQ(segment->correctedText, std::nullopt);
}

TEST(TranscriptSegmentJson, malformedSegmentsAreRejectedNamingTheKey)
{
    for (const Rejection &row : segmentRejections) {
        SCOPED_TRACE(row.name);
        QJsonObject object = jsonObject(validSegment);
        const QString key = QString::fromLatin1(row.key);
        if (row.value)
            object.insert(key, *row.value);
        else
            object.remove(key);
        const auto segment = TranscriptSegment::fromJson(object);
        ASSERT_FALSE(segment.has_value());
        EXPECT_EQ(segment.error().path, key) << qPrintable(segment.error().message());
        EXPECT_FALSE(segment.error().problem.isEmpty());
    }
}

TEST(TranscriptJson, roundTripKeepsStoredOrderAndRevision)
{
    // The segment starting at 1200 is stored before the one starting at 0, so a reader that sorted
    // them would fail here.
    TranscriptSegment late = *TranscriptSegment::fromJson(jsonObject(validSegment));
    TranscriptSegment early = late;
    early.id = QUuid::createUuid();
    early.startMS = 0;
    early.correctedText = QStringLiteral("fixed");
    const Transcript transcript({ late, early }, 42);

    const auto read = Transcript::fromJson(transcript.toJson());
    ASSERT_TRUE(read.has_value()) << qPrintable(read.error().message());
    EXPECT_EQ(read->segments(), transcript.segments());
    EXPECT_EQ(read->revision(), 42);
}

TEST(TranscriptJson, malformedTranscriptsAreRejectedAsAWhole)
{
    struct Case {
        const char *name;
        QByteArray json;
        QString path;
    };
    const QByteArray segment = validSegment;
    // The search text must match validSegment to the space. Otherwise nothing is replaced, the
    // segment stays valid and the last case is no longer rejected.
    const QByteArray nullFinal
        = QByteArray(validSegment).replace("\"final\": true", "\"final\": null");
    // A wrong element is named by its zero-based index alone, as segments[0]; a wrong key inside
    // an element follows the index, as segments[1].final.
    const std::vector<Case> cases {
        { "missing revision", R"({"segments": []})", QStringLiteral("revision") },
        { "missing segments", R"({"revision": 1})", QStringLiteral("segments") },
        { "segments not an array", R"({"segments": {}, "revision": 1})",
          QStringLiteral("segments") },
        { "segment not an object", R"({"segments": [1], "revision": 1})",
          QStringLiteral("segments[0]") },
        { "one bad segment among good ones",
          R"({"revision": 1, "segments": [)" + segment + "," + nullFinal + "]}",
          QStringLiteral("segments[1].final") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto transcript = Transcript::fromJson(jsonObject(c.json.constData()));
        ASSERT_FALSE(transcript.has_value());
        EXPECT_EQ(transcript.error().path, c.path) << qPrintable(transcript.error().message());
    }
}

TEST(UuidText, ordersAsTheUpperCaseTextAndReadsOnlyTheCanonicalForm)
{
    for (int i = 0; i < 2000; ++i) {
        const QUuid a = QUuid::createUuid();
        // Random UUIDs nearly always differ within the first few digits. Every seventh pair
        // therefore shares its first 20 characters, up to the first digit of the fourth group, so
        // that the later digits decide the order.
        const QUuid b = i % 7 == 0
            ? QUuid::fromString(uuidText(a).left(20) + uuidText(QUuid::createUuid()).mid(20))
            : QUuid::createUuid();
        ASSERT_EQ(uuidTextLess(a, b), uuidText(a) < uuidText(b))
            << qPrintable(uuidText(a) + QLatin1Char(' ') + uuidText(b));
        ASSERT_EQ(uuidFromText(uuidText(a).toLower()), a);
    }
    // The null QUuid has a valid text of its own, so bad input has to be told apart by nullopt.
    // The next text is one digit short.
    EXPECT_EQ(uuidFromText(QStringLiteral("00000000-0000-0000-0000-000000000000")), QUuid());
    EXPECT_EQ(uuidFromText(QStringLiteral("00000000-0000-0000-0000-00000000000")), std::nullopt);
    EXPECT_EQ(uuidFromText(QString()), std::nullopt);
}

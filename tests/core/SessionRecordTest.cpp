/*
 * Checks that a session record survives the trip to JSON and back, and that bad data is refused on
 * both sides. Writing and reading each return either a result or an error whose path names the
 * offending field, and the failure tests compare that path. Most tests build a record, turn it
 * into JSON with a shared helper, change one key and read it again. A record is accepted or
 * rejected as a whole, so a fault deep in the transcript or the notes fails everything. The last
 * test covers the parser for the outermost object.
 */
#include "SessionRecord.h"
#include "JsonObjectReader.h"
#include "TestJson.h"
#include "UuidText.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <limits>
#include <optional>
#include <vector>

namespace {

// Zero point of the stored startedAt value. UTC keeps the expected seconds independent of the
// machine's time zone.
const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Sorting makes the comparison depend on which keys exist and not on the order they come in.
QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

// Gives both optional fields and the transcript real content, so a field lost on the way shows up
// in the comparison. The title has a non-ASCII character and the user notes a line break, which
// puts encoding and escaping to the test.
SessionRecord fullRecord()
{
    SessionRecord record(QStringLiteral("Designer · Practice"), QStringLiteral("practice"),
                         QDateTime(QDate(2026, 12, 14), QTime(5, 45, 13, 250), Qt::UTC), true);
    TranscriptSegment said;
    said.text = QStringLiteral("I tested two prototypes.");
    said.startMS = 1500;
    said.endMS = 3000;
    said.sequenceStart = 4;
    said.sequenceEnd = 9;
    // The segment must be merged first, because correct finds it by its id.
    EXPECT_TRUE(record.transcript.merge(said).has_value());
    record.transcript.correct(said.id, QStringLiteral("I tested two prototypes!"));
    // The point refers to the segment by id, and the revision is read after the merge and the
    // correction so that the notes belong to the final transcript. Building the notes earlier
    // could store an outdated revision.
    record.notes = InterviewNotes {
        QStringLiteral("Summary"),
        { GroundedItem {
            QStringLiteral("Tested"), { said.id }, QStringLiteral("me"), std::nullopt } },
        {},
        record.transcript.revision(),
        QStringLiteral("example-1")
    };
    // 754.125 is a sum of powers of two and so exact as a double, which lets the test compare it
    // without a tolerance.
    record.duration = 754.125;
    record.userNotes = QStringLiteral("Follow up\non Friday");
    record.interrupted = true;
    record.savedSuggestions = QStringList { QStringLiteral("first"), QStringLiteral("second") };
    return record;
}

// A failed write is recorded as a test failure but does not stop the test, since ASSERT cannot be
// used in a function that returns a value. The caller then goes on with an empty object.
QJsonObject written(const SessionRecord &record)
{
    const auto json = record.toJson();
    EXPECT_TRUE(json.has_value());
    return json.value_or(QJsonObject());
}

} // namespace

TEST(SessionRecord, newRecordStartsEmpty)
{
    const SessionRecord record(QStringLiteral("Call"), QStringLiteral("live"), reference);
    EXPECT_FALSE(record.id.isNull());
    // Two records made from the same arguments must still get different ids.
    EXPECT_NE(record.id,
              SessionRecord(QStringLiteral("Call"), QStringLiteral("live"), reference).id);
    EXPECT_EQ(record.startedAt, reference);
    EXPECT_EQ(record.duration, 0);
    EXPECT_FALSE(record.isExample);
    EXPECT_TRUE(record.transcript.segments().isEmpty());
    EXPECT_EQ(record.transcript.revision(), 0);
    EXPECT_FALSE(record.notes);
    EXPECT_EQ(record.userNotes, QString());
    EXPECT_FALSE(record.interrupted);
    EXPECT_FALSE(record.savedSuggestions);

    // Notes and saved suggestions are left out of the JSON when unset, not written as null, so
    // neither key appears in this list.
    EXPECT_EQ(
        sortedKeys(written(record)),
        (QStringList { QStringLiteral("duration"), QStringLiteral("id"),
                       QStringLiteral("interrupted"), QStringLiteral("isExample"),
                       QStringLiteral("mode"), QStringLiteral("startedAt"), QStringLiteral("title"),
                       QStringLiteral("transcript"), QStringLiteral("userNotes") }));
}

TEST(SessionRecordJson, startedAtCountsSecondsFrom2001)
{
    struct Case {
        const char *name;
        QDateTime date;
        double seconds;
    };
    // The Unix epoch lies 31 years before the reference, 8 of them leap years: 11323 days of 86400
    // seconds make 978307200, with a minus sign. The last case is 9478 days plus 20713 seconds for
    // 05:45:13, with the milliseconds as the fraction.
    const std::vector<Case> cases {
        { "the reference instant is zero", reference, 0 },
        { "one day later", reference.addDays(1), 86400 },
        { "before the reference is negative", reference.addMSecs(-1500), -1.5 },
        { "the Unix epoch", QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), -978307200 },
        { "milliseconds survive", QDateTime(QDate(2026, 12, 14), QTime(5, 45, 13, 987), Qt::UTC),
          818919913.987 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionRecord record(QStringLiteral("t"), QStringLiteral("live"), c.date);
        const QJsonObject json = written(record);
        EXPECT_DOUBLE_EQ(json.value(QStringLiteral("startedAt")).toDouble(), c.seconds);
        const auto read = SessionRecord::fromJson(json);
        ASSERT_TRUE(read.has_value());
        // The date is compared exactly although .987 has no exact binary form, so reading has to
        // arrive at the same millisecond again.
        EXPECT_EQ(read->startedAt, c.date);
    }
}

TEST(SessionRecordJson, readsBackEveryField)
{
    const SessionRecord original = fullRecord();
    // Goes through the actual text and not just the object in memory, so number formatting and
    // string escaping are part of the round trip.
    const QByteArray text = QJsonDocument(written(original)).toJson(QJsonDocument::Compact);
    const auto read = SessionRecord::fromJson(jsonObject(text.constData()));
    ASSERT_TRUE(read.has_value()) << qPrintable(read.error().message());

    EXPECT_EQ(read->id, original.id);
    EXPECT_EQ(read->title, original.title);
    EXPECT_EQ(read->startedAt, original.startedAt);
    EXPECT_EQ(read->duration, original.duration);
    EXPECT_EQ(read->mode, original.mode);
    EXPECT_EQ(read->isExample, original.isExample);
    EXPECT_EQ(read->transcript.segments(), original.transcript.segments());
    EXPECT_EQ(read->transcript.revision(), original.transcript.revision());
    // Must stop here if the notes are missing, because the next lines dereference them.
    ASSERT_TRUE(read->notes);
    EXPECT_EQ(read->notes->summary, original.notes->summary);
    EXPECT_EQ(read->notes->points, original.notes->points);
    EXPECT_EQ(read->notes->transcriptRevision, original.notes->transcriptRevision);
    EXPECT_EQ(read->userNotes, original.userNotes);
    EXPECT_EQ(read->interrupted, original.interrupted);
    EXPECT_EQ(read->savedSuggestions, original.savedSuggestions);
}

TEST(SessionRecordJson, optionalFieldsReadAsAbsentOrEmpty)
{
    struct Case {
        const char *name;
        // The outer optional says whether the key is put in at all; a JSON null inside it means
        // that the key is present with a null value. Both must read as absent.
        std::optional<QJsonValue> notes;
        std::optional<QJsonValue> suggestions;
        bool hasNotes;
        std::optional<QStringList> savedSuggestions;
    };
    const std::vector<Case> cases {
        { "both missing", std::nullopt, std::nullopt, false, std::nullopt },
        { "both null", QJsonValue::Null, QJsonValue::Null, false, std::nullopt },
        { "empty suggestions stay an empty list", std::nullopt, QJsonArray(), false,
          QStringList() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject json
            = written(SessionRecord(QStringLiteral("t"), QStringLiteral("live"), reference));
        if (c.notes)
            json.insert(QStringLiteral("notes"), *c.notes);
        if (c.suggestions)
            json.insert(QStringLiteral("savedSuggestions"), *c.suggestions);
        const auto read = SessionRecord::fromJson(json);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->notes.has_value(), c.hasNotes);
        EXPECT_EQ(read->savedSuggestions, c.savedSuggestions);
    }

    SessionRecord empty(QStringLiteral("t"), QStringLiteral("live"), reference);
    // A list that is set but empty differs from no list. It is written as an empty array and, by
    // the case above, reads back as an empty list.
    empty.savedSuggestions = QStringList();
    EXPECT_EQ(written(empty).value(QStringLiteral("savedSuggestions")), QJsonValue(QJsonArray()));
}

TEST(SessionRecordJson, idIsWrittenUpperCaseAndReadInEitherCase)
{
    const SessionRecord record(QStringLiteral("t"), QStringLiteral("live"), reference);
    QJsonObject json = written(record);
    EXPECT_EQ(json.value(QStringLiteral("id")).toString(), uuidText(record.id));
    EXPECT_EQ(uuidText(record.id), uuidText(record.id).toUpper());
    // Reading ignores letter case although writing always uses upper case, so an id in lower case
    // still names the same record.
    json.insert(QStringLiteral("id"), uuidText(record.id).toLower());
    const auto read = SessionRecord::fromJson(json);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->id, record.id);
}

TEST(SessionRecordJson, malformedRecordsAreRejectedAsAWhole)
{
    struct Case {
        const char *name;
        QString path;
        std::optional<QJsonValue> value; // absent: the key is removed
    };
    const QJsonObject good = written(fullRecord());
    // JSON values are copies, so changing a nested field means taking out each level and putting
    // it back: segment into segments, then segments into the transcript. Without the last two
    // steps the record would stay valid.
    QJsonObject badSegment = good.value(QStringLiteral("transcript")).toObject();
    QJsonArray segments = badSegment.value(QStringLiteral("segments")).toArray();
    QJsonObject segment = segments.first().toObject();
    // This is 2^64 - 1, far above 2^53, up to which a double holds every whole number. Rejecting
    // it avoids reading a rounded sequence number.
    segment.insert(QStringLiteral("sequenceEnd"), jsonValue("18446744073709551615"));
    segments.replace(0, segment);
    badSegment.insert(QStringLiteral("segments"), segments);
    QJsonObject badNotes = good.value(QStringLiteral("notes")).toObject();
    badNotes.remove(QStringLiteral("actions"));

    // Types are not converted: 0 is not taken as false, nor the text "12" as a number. 1e300 is a
    // valid number but no date can hold it. Array positions in a path start at 0, so the number in
    // the suggestions is reported at [1].
    const std::vector<Case> cases {
        { "missing user notes", QStringLiteral("userNotes"), std::nullopt },
        { "missing interrupted", QStringLiteral("interrupted"), std::nullopt },
        { "null title", QStringLiteral("title"), QJsonValue::Null },
        { "malformed id", QStringLiteral("id"), QStringLiteral("not-a-uuid") },
        { "started at as a date string", QStringLiteral("startedAt"),
          QStringLiteral("2026-12-14T05:45:13Z") },
        { "started at beyond any date", QStringLiteral("startedAt"), 1e300 },
        { "duration as text", QStringLiteral("duration"), QStringLiteral("12") },
        { "example flag as a number", QStringLiteral("isExample"), 0 },
        { "missing transcript", QStringLiteral("transcript"), std::nullopt },
        { "transcript as an array", QStringLiteral("transcript"), QJsonArray() },
        { "a segment beyond the exact range fails the record",
          QStringLiteral("transcript.segments[0].sequenceEnd"), badSegment },
        { "notes without actions fail the record", QStringLiteral("notes.actions"), badNotes },
        { "notes as text", QStringLiteral("notes"), QStringLiteral("notes") },
        { "suggestions with a number", QStringLiteral("savedSuggestions[1]"),
          QJsonArray { QStringLiteral("a"), 2 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject json = good;
        // Cuts the path down to its top-level key, which is where the bad value goes in:
        // "transcript.segments[0].sequenceEnd" gives "transcript" and "savedSuggestions[1]" gives
        // "savedSuggestions".
        const QString key = c.path.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('['), 0, 0);
        if (c.value)
            json.insert(key, *c.value);
        else
            json.remove(key);
        const auto read = SessionRecord::fromJson(json);
        ASSERT_FALSE(read.has_value());
        // The path must lead to the innermost faulty field, even though the whole top-level value
        // was replaced.
        EXPECT_EQ(read.error().path, c.path) << qPrintable(read.error().message());
    }
}

TEST(SessionRecordJson, valuesThatCouldNotBeReadBackAreNotWritten)
{
    struct Case {
        const char *name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(SessionRecord &);
        QString path;
    };
    const std::vector<Case> cases {
        { "infinite duration",
          [](SessionRecord &r) { r.duration = std::numeric_limits<double>::infinity(); },
          QStringLiteral("duration") },
        { "duration not a number",
          [](SessionRecord &r) { r.duration = std::numeric_limits<double>::quiet_NaN(); },
          QStringLiteral("duration") },
        { "invalid start date", [](SessionRecord &r) { r.startedAt = QDateTime(); },
          QStringLiteral("startedAt") },
        { "sequence beyond what JSON holds",
          [](SessionRecord &r) {
              TranscriptSegment s;
              s.text = QStringLiteral("x");
              // The record already holds a segment from 1500 to 3000. Starting at 9000 puts this
              // one after it, which gives the index 1 in the expected path.
              s.startMS = 9000;
              s.endMS = 9000;
              // The merge accepts this number, so the limit applies only when the record is
              // written.
              s.sequenceEnd = std::numeric_limits<quint64>::max();
              EXPECT_TRUE(r.transcript.merge(s).has_value());
          },
          QStringLiteral("transcript.segments[1]") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SessionRecord record = fullRecord();
        c.spoil(record);
        const auto json = record.toJson();
        ASSERT_FALSE(json.has_value());
        // When writing, the path for the bad sequence ends at the segment, while reading names the
        // field inside it as well.
        EXPECT_EQ(json.error().path, c.path);
    }
}

TEST(JsonObjectReader, wholeDocumentsMustBeObjects)
{
    EXPECT_TRUE(JsonObjectReader::parse(R"({"a": 1})").has_value());
    // Covers empty text, valid JSON that is not an object, an object that breaks off, and a
    // complete object followed by more text.
    for (const char *text : { "", "[1, 2]", "{\"a\": ", "\"text\"", "{\"a\": 1} trailing" }) {
        SCOPED_TRACE(text);
        const auto object = JsonObjectReader::parse(text);
        ASSERT_FALSE(object.has_value());
        // The fault concerns the document and not a field, so the path is empty and the message
        // alone has to explain it.
        EXPECT_TRUE(object.error().path.isEmpty());
        EXPECT_FALSE(object.error().message().isEmpty());
    }
}

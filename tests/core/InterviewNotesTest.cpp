/*
 * Checks generated notes and the candidate profile in two ways: whether notes rest on finished
 * speech, and whether JSON is read and written strictly. Each point or action lists the ids of the
 * segments behind it, and validate() checks them against the final segments of a transcript. The
 * JSON readers return either a value or an error whose path names the offending key, so the tables
 * compare paths and not message wording.
 */
#include "InterviewNotes.h"
#include "CandidateProfile.h"
#include "TestJson.h"
#include "Transcript.h"
#include "UuidText.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Fixed ids let items cite segments by name. pending is merged only as a non-final segment and
// unknown is not merged at all, which gives two different ways for a reference to fail.
const QUuid question = QUuid::fromString(QLatin1StringView("11111111-1111-1111-1111-111111111111"));
const QUuid answer = QUuid::fromString(QLatin1StringView("22222222-2222-2222-2222-222222222222"));
const QUuid pending = QUuid::fromString(QLatin1StringView("33333333-3333-3333-3333-333333333333"));
const QUuid unknown = QUuid::fromString(QLatin1StringView("44444444-4444-4444-4444-444444444444"));

TranscriptSegment segment(QUuid id, qint64 startMS, bool final)
{
    TranscriptSegment s;
    s.id = id;
    s.startMS = startMS;
    s.endMS = startMS + 500;
    s.text = QStringLiteral("words");
    s.final = final;
    return s;
}

Transcript transcriptOf(const std::vector<TranscriptSegment> &segments)
{
    Transcript transcript;
    for (const TranscriptSegment &s : segments)
        EXPECT_TRUE(transcript.merge(s).has_value());
    return transcript;
}

// Owner and deadline start out absent; tests that need them set them afterwards.
GroundedItem item(QList<QUuid> sources)
{
    return { QStringLiteral("item"), std::move(sources), std::nullopt, std::nullopt };
}

InterviewNotes notes(QList<GroundedItem> points, QList<GroundedItem> actions)
{
    return { QStringLiteral("summary"), std::move(points), std::move(actions), 1,
             QStringLiteral("v1") };
}

} // namespace

TEST(InterviewNotes, validationAgainstTheFinalSegments)
{
    // Two final segments and one still pending, so an item can point at a segment that exists yet
    // does not count as ground.
    const Transcript spoken = transcriptOf(
        { segment(question, 0, true), segment(answer, 1000, true), segment(pending, 2000, false) });
    const Transcript nothingFinal = transcriptOf({ segment(pending, 0, false) });
    struct Case {
        const char *name;
        InterviewNotes notes;
        Transcript transcript;
        std::optional<DomainError> error;
    };
    // The transcript is checked first: an item without sources gives invalidReference on its own,
    // but emptyTranscript when the transcript is empty too. After that, each item of both lists
    // needs at least one source, and one bad source spoils the item even next to a good one, as
    // with answer and unknown. Repeating a source is allowed.
    const std::vector<Case> cases {
        { "grounded points and actions pass",
          notes({ item({ answer }) }, { item({ question, answer }) }),
          spoken,
          {} },
        { "notes without items pass a transcript with a final segment", notes({}, {}), spoken, {} },
        { "the same final segment twice passes",
          notes({ item({ answer, answer }) }, {}),
          spoken,
          {} },
        { "notes without items fail a transcript without final segments", notes({}, {}),
          nothingFinal, DomainError::emptyTranscript },
        { "notes without items fail an empty transcript", notes({}, {}), Transcript(),
          DomainError::emptyTranscript },
        { "an empty transcript is reported before bad items", notes({ item({}) }, {}), Transcript(),
          DomainError::emptyTranscript },
        { "an item without sources fails", notes({ item({ answer }), item({}) }, {}), spoken,
          DomainError::invalidReference },
        { "a non-final segment is no ground", notes({ item({ pending }) }, {}), spoken,
          DomainError::invalidReference },
        { "an unknown segment is no ground", notes({ item({ answer, unknown }) }, {}), spoken,
          DomainError::invalidReference },
        { "a bad action fails although the points are good",
          notes({ item({ answer }) }, { item({ unknown }) }), spoken,
          DomainError::invalidReference },
        { "a bad point and a bad action give one error", notes({ item({}) }, { item({ unknown }) }),
          spoken, DomainError::invalidReference },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = c.notes.validate(c.transcript);
        // Comparing with std::unexpected checks both that validation failed and that it gave this
        // very error.
        if (c.error)
            EXPECT_EQ(result, std::unexpected(*c.error));
        else
            EXPECT_TRUE(result.has_value());
    }
}

TEST(GroundedItem, equalityFollowsTheOrderOfSources)
{
    EXPECT_EQ(item({ question, answer }), item({ question, answer }));
    EXPECT_NE(item({ question, answer }), item({ answer, question }));
    GroundedItem owned = item({ answer });
    // A null QString still counts as an owner that is present, so the optional differs from one
    // without a value.
    owned.owner = QString();
    EXPECT_NE(owned, item({ answer }));
}

TEST(InterviewNotesJson, writesOptionalKeysOnlyWhenPresentAndRoundTrips)
{
    // Citing the same segment twice shows that reading back neither merges nor drops repeated
    // sources.
    GroundedItem bare = item({ answer, answer });
    // QJsonObject::keys() returns sorted keys, so the expected list is alphabetical whatever the
    // order of writing. An absent owner or deadline gets no key, not even one holding null.
    EXPECT_EQ(bare.toJson().keys(),
              (QStringList { QStringLiteral("sourceIDs"), QStringLiteral("text") }));
    EXPECT_EQ(bare.toJson().value(QStringLiteral("sourceIDs")).toArray().first().toString(),
              uuidText(answer));

    GroundedItem full = item({ question });
    full.owner = QStringLiteral("Candidate");
    full.deadline = QStringLiteral("Friday");
    // The two lists differ, so a reader that mixed up points and actions would be noticed.
    const InterviewNotes original = notes({ bare, full }, { full });

    const auto read = InterviewNotes::fromJson(original.toJson());
    ASSERT_TRUE(read.has_value()) << qPrintable(read.error().message());
    EXPECT_EQ(read->summary, original.summary);
    EXPECT_EQ(read->points, original.points);
    EXPECT_EQ(read->actions, original.actions);
    EXPECT_EQ(read->transcriptRevision, original.transcriptRevision);
    EXPECT_EQ(read->promptVersion, original.promptVersion);

    // For the optional keys an explicit null reads the same as a missing key. Required keys
    // differ: a null summary is an error in the next test.
    const auto withNulls = GroundedItem::fromJson(jsonObject(
        R"({"text": "t", "sourceIDs": ["22222222-2222-2222-2222-222222222222"], "owner": null, "deadline": null})"));
    ASSERT_TRUE(withNulls.has_value());
    const GroundedItem expected { QStringLiteral("t"), { answer }, std::nullopt, std::nullopt };
    EXPECT_EQ(*withNulls, expected);
}

TEST(InterviewNotesJson, malformedNotesAreRejectedAsAWhole)
{
    struct Case {
        const char *name;
        const char *json;
        QString path;
    };
    // Each row breaks one thing in otherwise complete notes. Paths count from zero, so
    // points[0].sourceIDs[1] is the second source of the first point; its valid neighbour shows
    // that one bad entry is enough to reject everything. A revision of 1.5 is refused, not
    // rounded.
    const std::vector<Case> cases {
        { "missing actions",
          R"({"summary": "", "points": [], "transcriptRevision": 1, "promptVersion": "v"})",
          QStringLiteral("actions") },
        { "null summary",
          R"({"summary": null, "points": [], "actions": [], "transcriptRevision": 1, "promptVersion": "v"})",
          QStringLiteral("summary") },
        { "fractional revision",
          R"({"summary": "", "points": [], "actions": [], "transcriptRevision": 1.5, "promptVersion": "v"})",
          QStringLiteral("transcriptRevision") },
        { "prompt version as a number",
          R"({"summary": "", "points": [], "actions": [], "transcriptRevision": 1, "promptVersion": 1})",
          QStringLiteral("promptVersion") },
        { "item without text",
          R"({"summary": "", "points": [{"sourceIDs": []}], "actions": [], "transcriptRevision": 1, "promptVersion": "v"})",
          QStringLiteral("points[0].text") },
        { "item without sources",
          R"({"summary": "", "points": [], "actions": [{"text": "t"}], "transcriptRevision": 1, "promptVersion": "v"})",
          QStringLiteral("actions[0].sourceIDs") },
        { "item with a malformed source",
          R"({"summary": "", "points": [{"text": "t", "sourceIDs": ["22222222-2222-2222-2222-222222222222", "nope"]}], "actions": [], "transcriptRevision": 1, "promptVersion": "v"})",
          QStringLiteral("points[0].sourceIDs[1]") },
        { "item with a source that is not text",
          R"({"summary": "", "points": [{"text": "t", "sourceIDs": [7]}], "actions": [], "transcriptRevision": 1, "promptVersion": "v"})",
          QStringLiteral("points[0].sourceIDs[0]") },
        { "item with a numeric owner",
          R"({"summary": "", "points": [{"text": "t", "sourceIDs": [], "owner": 3}], "actions": [], "transcriptRevision": 1, "promptVersion": "v"})",
          QStringLiteral("points[0].owner") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = InterviewNotes::fromJson(jsonObject(c.json));
        // This has to be fatal, since error() must not be called on a result that holds a value.
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().path, c.path) << qPrintable(read.error().message());
    }
}

TEST(CandidateProfileJson, emptyProfileWritesEveryKeyAndEveryKeyIsRequired)
{
    // Unlike the optional keys of an item, blank profile fields are written as empty strings, and
    // the reader insists on all three keys.
    const CandidateProfile empty;
    const QJsonObject written = empty.toJson();
    EXPECT_EQ(written, jsonObject(R"({"role": "", "jobDescription": "", "experience": ""})"));
    const auto read = CandidateProfile::fromJson(written);
    ASSERT_TRUE(read.has_value());
    // Null and empty QStrings compare equal, so this holds whichever of the two the reader yields.
    EXPECT_EQ(read->role, QString());
    EXPECT_EQ(read->jobDescription, QString());
    EXPECT_EQ(read->experience, QString());

    const CandidateProfile filled { QStringLiteral("Designer"), QStringLiteral("Design things"),
                                    QStringLiteral("Ten years") };
    const auto filledRead = CandidateProfile::fromJson(filled.toJson());
    ASSERT_TRUE(filledRead.has_value());
    EXPECT_EQ(filledRead->experience, QStringLiteral("Ten years"));

    struct Case {
        const char *name;
        const char *json;
        QString path;
    };
    // Blank text was accepted above, but a missing key, a null and a wrong type are not; the path
    // is then the plain key name.
    const std::vector<Case> cases {
        { "missing experience", R"({"role": "", "jobDescription": ""})",
          QStringLiteral("experience") },
        { "null role", R"({"role": null, "jobDescription": "", "experience": ""})",
          QStringLiteral("role") },
        { "job description as an array", R"({"role": "", "jobDescription": [], "experience": ""})",
          QStringLiteral("jobDescription") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto profile = CandidateProfile::fromJson(jsonObject(c.json));
        ASSERT_FALSE(profile.has_value());
        EXPECT_EQ(profile.error().path, c.path);
    }
}

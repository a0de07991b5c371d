/*
 * Checks how a Transcript takes in segments that arrive repeatedly, late or corrected, and when
 * its own revision rises. Small builders make segments and transcripts, and a table of merges runs
 * through one parameterized test that compares the outcome or, on an error, proves that nothing
 * changed. Separate tests cover final segments, user corrections and transcripts restored in an
 * unsorted state. The last test replays a random stream against a plain list that is searched and
 * sorted afresh, which guards the merge's own way of placing segments.
 */
#include "Transcript.h"

#include "CaseName.h"
#include "UuidText.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

QUuid id(const char *text)
{
    return QUuid::fromString(QLatin1StringView(text));
}

// These ids must stay above mergeCases: namespace-scope objects that need code to run are
// initialized in the order of their definitions in a file, and the table copies the ids while it
// is being built.
const QUuid first = id("1A000000-0000-0000-0000-000000000001");
const QUuid second = id("2B000000-0000-0000-0000-000000000002");
// This pair serves the tie between equal starts: as text, 9 comes before A, so digitID sorts ahead
// of letterID.
const QUuid letterID = id("A0000000-0000-0000-0000-000000000003");
const QUuid digitID = id("90000000-0000-0000-0000-000000000004");

// The default times form a valid frame, so a row gets invalidFrame only when it asks for it. No
// correction is set, and a start above 1000 needs its own end.
TranscriptSegment segment(QUuid segmentID, qint64 revision, bool final, const QString &text,
                          qint64 startMS = 0, qint64 endMS = 1000)
{
    TranscriptSegment s;
    s.id = segmentID;
    s.track = Track::system;
    s.startMS = startMS;
    s.endMS = endMS;
    s.revision = revision;
    s.text = text;
    s.final = final;
    return s;
}

Transcript built(const std::vector<TranscriptSegment> &merges)
{
    Transcript transcript;
    // A function that returns a value cannot use ASSERT_TRUE, so a failed setup merge is reported
    // and the loop goes on. Success does not mean that the segment was stored, since blank new
    // ones are ignored without an error.
    for (const TranscriptSegment &merge : merges)
        EXPECT_TRUE(transcript.merge(merge).has_value());
    return transcript;
}

// Holds what a reader of the transcript would see, so the table need not repeat times, revisions
// and flags. Comparing lists of these checks the order as well.
struct Shown {
    QUuid id;
    QString text;
    bool operator==(const Shown &) const = default;
};

std::vector<Shown> shown(const Transcript &transcript)
{
    std::vector<Shown> result;
    for (const TranscriptSegment &s : transcript.segments())
        result.push_back({ s.id, s.displayText() });
    return result;
}

struct MergeCase {
    const char *name;
    std::vector<TranscriptSegment> before;
    TranscriptSegment incoming;
    // Empty braces in a row leave this without a value, which means that the merge must succeed.
    std::optional<DomainError> error;
    // Expected afterwards; ignored on failure, where nothing may change.
    std::vector<Shown> segments;
    // This is the transcript's revision, not the segment's. In the second row the incoming segment
    // has revision 2, while the transcript goes from 0 to 1.
    qint64 revision;
};

// A successful merge raises the transcript's revision by one if the incoming segment is final and
// the text before or after it is not blank. So a final blank update of "um" counts, but one of an
// already blank segment does not. A new blank segment is dropped, while a known one may become
// blank and keeps its place. The frame is checked before staleness, as the row that breaks both
// rules shows. Order follows the start, then the id text, whatever the order of arrival.
const std::vector<MergeCase> mergeCases {
    { "non-final new segment is appended without raising the revision",
      {},
      segment(first, 1, false, QStringLiteral("Hello")),
      {},
      { { first, QStringLiteral("Hello") } },
      0 },
    { "final update with text replaces in place and raises the revision",
      { segment(first, 1, false, QStringLiteral("Hello")) },
      segment(first, 2, true, QStringLiteral("Hello there")),
      {},
      { { first, QStringLiteral("Hello there") } },
      1 },
    { "equal revision is stale",
      { segment(first, 1, false, QStringLiteral("a")),
        segment(first, 2, true, QStringLiteral("b")) },
      segment(first, 2, true, QStringLiteral("c")),
      DomainError::stale,
      {},
      0 },
    { "lower revision is stale",
      { segment(first, 1, false, QStringLiteral("a")),
        segment(first, 2, true, QStringLiteral("b")) },
      segment(first, 1, true, QStringLiteral("c")),
      DomainError::stale,
      {},
      0 },
    { "non-final update of a final segment is stale",
      { segment(first, 1, false, QStringLiteral("a")),
        segment(first, 2, true, QStringLiteral("b")) },
      segment(first, 3, false, QStringLiteral("c")),
      DomainError::stale,
      {},
      0 },
    { "higher final revision of a final segment replaces it",
      { segment(first, 1, false, QStringLiteral("a")),
        segment(first, 2, true, QStringLiteral("b")) },
      segment(first, 3, true, QStringLiteral("c")),
      {},
      { { first, QStringLiteral("c") } },
      2 },
    { "new segment with empty text is ignored", {}, segment(first, 1, true, QString()), {}, {}, 0 },
    { "new segment of spaces and line breaks is ignored",
      {},
      segment(first, 1, true, QStringLiteral(" \n\t\r\u00A0\u2028\u2029\u0085\u3000")),
      {},
      {},
      0 },
    { "known segment can be blanked by a non-final update",
      { segment(first, 1, false, QStringLiteral("um")) },
      segment(first, 2, false, QStringLiteral("  ")),
      {},
      { { first, QStringLiteral("  ") } },
      0 },
    { "final blank update of a segment with text still raises the revision",
      { segment(first, 1, false, QStringLiteral("um")) },
      segment(first, 2, true, QString()),
      {},
      { { first, QString() } },
      1 },
    { "final blank update of a blank segment leaves the revision",
      { segment(first, 1, false, QStringLiteral("um")), segment(first, 2, false, QString()) },
      segment(first, 3, true, QStringLiteral("\n")),
      {},
      { { first, QStringLiteral("\n") } },
      0 },
    { "start equal to end is accepted",
      {},
      segment(first, 1, true, QStringLiteral("a"), 5, 5),
      {},
      { { first, QStringLiteral("a") } },
      1 },
    { "end before start is an invalid frame",
      {},
      segment(first, 1, true, QStringLiteral("a"), 5, 4),
      DomainError::invalidFrame,
      {},
      0 },
    { "negative start is an invalid frame",
      {},
      segment(first, 1, true, QStringLiteral("a"), -1, 4),
      DomainError::invalidFrame,
      {},
      0 },
    { "sequence end before sequence start is an invalid frame",
      {},
      [] {
          // segment() takes no sequence numbers, so they are set here. The times stay valid at 0
          // to 1000, which leaves the sequence, 10 to 9, as the sole reason for the error.
          auto s = segment(first, 1, true, QStringLiteral("a"));
          s.sequenceStart = 10;
          s.sequenceEnd = 9;
          return s;
      }(),
      DomainError::invalidFrame,
      {},
      0 },
    { "an invalid and outdated segment reports the invalid frame",
      { segment(first, 5, true, QStringLiteral("a")) },
      segment(first, 1, true, QStringLiteral("a"), 0, -1),
      DomainError::invalidFrame,
      {},
      0 },
    { "later speech is added after earlier speech",
      { segment(second, 1, true, QStringLiteral("b"), 100) },
      segment(first, 1, true, QStringLiteral("a"), 200),
      {},
      { { second, QStringLiteral("b") }, { first, QStringLiteral("a") } },
      2 },
    { "earlier speech arriving late is placed before later speech",
      { segment(first, 1, true, QStringLiteral("a"), 200),
        segment(second, 1, true, QStringLiteral("b"), 300) },
      segment(letterID, 1, true, QStringLiteral("c"), 100),
      {},
      { { letterID, QStringLiteral("c") },
        { first, QStringLiteral("a") },
        { second, QStringLiteral("b") } },
      3 },
    { "equal starts are ordered by id text, digits before letters",
      { segment(letterID, 1, true, QStringLiteral("letter"), 100) },
      segment(digitID, 1, true, QStringLiteral("digit"), 100),
      {},
      { { digitID, QStringLiteral("digit") }, { letterID, QStringLiteral("letter") } },
      2 },
    { "an update that moves the start moves the segment",
      { segment(first, 1, false, QStringLiteral("a"), 100),
        segment(second, 1, false, QStringLiteral("b"), 200) },
      segment(first, 2, false, QStringLiteral("a2"), 300),
      {},
      { { second, QStringLiteral("b") }, { first, QStringLiteral("a2") } },
      0 },
};

// GoogleTest finds this through the namespace of MergeCase, so it must stay in the same one.
// Without it, a failure would print the raw bytes of the row.
void PrintTo(const MergeCase &c, std::ostream *out)
{
    *out << c.name;
}

class TranscriptMerge : public testing::TestWithParam<MergeCase> { };

} // namespace

TEST_P(TranscriptMerge, outcome)
{
    const MergeCase &c = GetParam();
    Transcript transcript = built(c.before);
    // Plain auto takes a copy, so the later merge cannot alter what it is compared with.
    const auto segmentsBefore = transcript.segments();
    const qint64 revisionBefore = transcript.revision();

    const auto result = transcript.merge(c.incoming);

    if (c.error) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), *c.error);
        // Whole segments are compared here, not just what is shown, so a refused merge may not
        // even touch a hidden field such as a revision.
        EXPECT_EQ(transcript.segments(), segmentsBefore);
        EXPECT_EQ(transcript.revision(), revisionBefore);
        return;
    }
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(shown(transcript), c.segments);
    EXPECT_EQ(transcript.revision(), c.revision);
}

// CaseName() supplies the test names. GoogleTest needs them to be unique within the suite, so two
// rows must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Cases, TranscriptMerge, testing::ValuesIn(mergeCases), CaseName());

TEST(Transcript, finalsKeepTranscriptOrderAndLeaveOutNonFinalSegments)
{
    // The segments arrive at 300, 200 and 100. Sorting puts the pending one in the middle, and
    // leaving it out gives first, then second.
    const Transcript transcript = built({
        segment(second, 1, true, QStringLiteral("b"), 300),
        segment(letterID, 1, false, QStringLiteral("pending"), 200),
        segment(first, 1, true, QStringLiteral("a"), 100),
    });
    const auto finals = transcript.finals();
    ASSERT_EQ(finals.size(), 2);
    EXPECT_EQ(finals.at(0).id, first);
    EXPECT_EQ(finals.at(1).id, second);
}

TEST(Transcript, correctionsOfTheUser)
{
    struct Case {
        const char *name;
        QUuid target;
        QString correction;
        QString shownText;
        qint64 revision;
    };
    // The setup merge is final and has text, so each case starts at revision 1. Correcting a known
    // id makes it 2, even with an empty text; an unknown id leaves it at 1.
    const std::vector<Case> cases {
        { "known id shows the correction and raises the revision", first, QStringLiteral("Fixed"),
          QStringLiteral("Fixed"), 2 },
        { "an empty correction shows as empty", first, QString(), QString(), 2 },
        { "an unknown id changes nothing", second, QStringLiteral("Fixed"), QStringLiteral("heard"),
          1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Transcript transcript = built({ segment(first, 1, true, QStringLiteral("heard")) });
        transcript.correct(c.target, c.correction);
        ASSERT_EQ(transcript.segments().size(), 1);
        const TranscriptSegment &stored = transcript.segments().first();
        EXPECT_EQ(stored.displayText(), c.shownText);
        EXPECT_EQ(stored.text, QStringLiteral("heard"));
        // A correction leaves the segment's own revision and heard text alone. Raising that
        // revision to 2 would make the next update, numbered 2, look stale.
        EXPECT_EQ(stored.revision, 1);
        EXPECT_EQ(transcript.revision(), c.revision);
    }
}

TEST(Transcript, correctionSurvivesLaterUpdatesAndIncomingCorrectionsOnlyCountForNewSegments)
{
    Transcript transcript = built({ segment(first, 1, false, QStringLiteral("heard")) });
    transcript.correct(first, QStringLiteral("said"));

    // The update replaces the heard text, but the user's correction "said" outlives both the new
    // text and the correction that comes with the update.
    TranscriptSegment update = segment(first, 2, true, QStringLiteral("heard better"));
    update.correctedText = QStringLiteral("from the wire");
    ASSERT_TRUE(transcript.merge(update).has_value());
    EXPECT_EQ(transcript.segments().first().text, QStringLiteral("heard better"));
    EXPECT_EQ(transcript.segments().first().displayText(), QStringLiteral("said"));

    // A start of 10 places this segment behind the first one at 0, so last() finds it. The same
    // holds for the start of 20 further down.
    TranscriptSegment uncorrected = segment(second, 1, false, QStringLiteral("b"), 10);
    ASSERT_TRUE(transcript.merge(uncorrected).has_value());
    // Without the higher revision the second merge would be refused as stale, and the test would
    // say nothing about corrections.
    uncorrected.revision = 2;
    uncorrected.correctedText = QStringLiteral("from the wire");
    ASSERT_TRUE(transcript.merge(uncorrected).has_value());
    EXPECT_EQ(transcript.segments().last().correctedText, std::nullopt);

    // This id is new to the transcript, so here the incoming correction is taken over.
    TranscriptSegment fresh = segment(letterID, 1, false, QStringLiteral("c"), 20);
    fresh.correctedText = QStringLiteral("kept");
    ASSERT_TRUE(transcript.merge(fresh).has_value());
    EXPECT_EQ(transcript.segments().last().correctedText, QStringLiteral("kept"));
}

TEST(Transcript, storedOrderIsKeptUntilTheNextSuccessfulMerge)
{
    // The constructor takes the segments as they are, 300 before 100, and the revision 7 as given.
    const Transcript stored({ segment(second, 1, true, QStringLiteral("b"), 300),
                              segment(first, 1, true, QStringLiteral("a"), 100) },
                            7);

    Transcript failed = stored;
    // Revision 1 equals the stored one, so this merge is stale and must leave even the unsorted
    // order alone.
    EXPECT_FALSE(failed.merge(segment(second, 1, true, QStringLiteral("old"), 300)).has_value());
    EXPECT_EQ(failed.segments(), stored.segments());

    Transcript ignored = stored;
    // Ignoring a blank new segment counts as success, yet it does not put the stored segments in
    // order either.
    EXPECT_TRUE(ignored.merge(segment(letterID, 1, true, QString())).has_value());
    EXPECT_EQ(ignored.segments(), stored.segments());

    Transcript merged = stored;
    // The start stays at 300, so it is not a move that brings the segment at 100 to the front: a
    // merge that stores something orders the whole list. Being final with text, it also raises the
    // revision from 7 to 8.
    ASSERT_TRUE(merged.merge(segment(second, 2, true, QStringLiteral("b2"), 300)).has_value());
    EXPECT_EQ(
        shown(merged),
        (std::vector<Shown> { { first, QStringLiteral("a") }, { second, QStringLiteral("b2") } }));
    EXPECT_EQ(merged.revision(), 8);
}

TEST(Transcript, storedRepeatedIdsUpdateTheFirstOneAndStayConsistent)
{
    Transcript transcript({ segment(first, 1, false, QStringLiteral("one"), 100),
                            segment(first, 1, false, QStringLiteral("two"), 50) },
                          0);
    // The update goes to "one", the first with this id in stored order. Sorting then puts "two" at
    // 50 before "new" at 100.
    ASSERT_TRUE(transcript.merge(segment(first, 2, false, QStringLiteral("new"), 100)).has_value());
    EXPECT_EQ(shown(transcript),
              (std::vector<Shown> { { first, QStringLiteral("two") },
                                    { first, QStringLiteral("new") } }));
    // After that sorting the first match is "two", so it becomes "newer" at 10. A position
    // remembered from before would have replaced "new" and left "two" in the list.
    ASSERT_TRUE(
        transcript.merge(segment(first, 3, false, QStringLiteral("newer"), 10)).has_value());
    EXPECT_EQ(shown(transcript),
              (std::vector<Shown> { { first, QStringLiteral("newer") },
                                    { first, QStringLiteral("new") } }));
}

// The merge places segments instead of sorting; replay a random stream with
// moving starts against the rules read literally: find by id, replace, sort.
TEST(Transcript, placingMatchesSortingOverARandomStream)
{
    // The fixed seed repeats the random draws from run to run, but the ids are created anew, so
    // the order among equal starts can differ.
    QRandomGenerator random(20261214);
    std::vector<QUuid> ids(60);
    std::generate(ids.begin(), ids.end(), [] { return QUuid::createUuid(); });
    std::vector<qint64> revisions(ids.size(), 0);

    Transcript transcript;
    std::vector<TranscriptSegment> expected;
    for (int step = 0; step < 3000; ++step) {
        const std::size_t which = random.bounded(static_cast<quint32>(ids.size()));
        // Each id's revision rises before use, so an old revision is never the reason for a
        // refusal. Starts take 20 values from 0 to 1900 for 60 ids, which makes ties and moves
        // common, and the end of 5000 keeps every frame valid.
        TranscriptSegment incoming
            = segment(ids[which], ++revisions[which], random.bounded(4) == 0,
                      random.bounded(8) == 0 ? QString() : QStringLiteral("t%1").arg(step),
                      random.bounded(20) * 100, 5000);
        // The correction goes to both sides before the merge, so the merge has to carry it over. A
        // target not yet stored changes neither side.
        if (random.bounded(10) == 0) {
            const QUuid target = ids[random.bounded(static_cast<quint32>(ids.size()))];
            transcript.correct(target, QStringLiteral("fix"));
            for (TranscriptSegment &s : expected) {
                if (s.id == target)
                    s.correctedText = QStringLiteral("fix");
            }
        }

        const auto result = transcript.merge(incoming);
        auto found = std::find_if(expected.begin(), expected.end(),
                                  [&](const auto &s) { return s.id == incoming.id; });
        // With rising revisions and valid frames, a non-final update of a final segment is the one
        // refusal left.
        const bool stale = found != expected.end() && found->final && !incoming.final;
        ASSERT_EQ(result.has_value(), !stale) << step;
        if (stale)
            continue;
        if (found == expected.end()) {
            if (!incoming.displayText().trimmed().isEmpty())
                expected.push_back(incoming);
        } else {
            // The assignment that follows overwrites the whole segment, so the stored correction,
            // or its absence, must be copied over first.
            incoming.correctedText = found->correctedText;
            *found = incoming;
        }
        // Ids are unique in this list, so no two segments compare as equal and the result does not
        // depend on std::sort keeping ties in order.
        std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
            return a.startMS != b.startMS ? a.startMS < b.startMS : uuidText(a.id) < uuidText(b.id);
        });
        // Whole segments are compared after each accepted step, so the step number in a failure
        // points to the first accepted merge after which the two lists differ.
        ASSERT_EQ(std::vector(transcript.segments().cbegin(), transcript.segments().cend()),
                  expected)
            << step;
    }
}

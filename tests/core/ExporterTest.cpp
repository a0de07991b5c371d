/*
 * Checks the text that sessions are exported as, SubRip subtitles and Markdown, and the folded key
 * used for searching. Small hand-built transcripts test single rules, while the example session is
 * exported whole and compared character by character. Both exports take only final segments and
 * prefer the corrected text where there is one. The last test checks the example session itself,
 * whose ids must be new on each call while its content stays the same.
 */
#include "Exporter.h"
#include "ExampleSession.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TranscriptSegment segment(Track track, qint64 startMS, qint64 endMS, const QString &text,
                          bool final = true)
{
    TranscriptSegment s;
    s.track = track;
    s.startMS = startMS;
    s.endMS = endMS;
    s.text = text;
    s.final = final;
    return s;
}

// Merges in list order and expects each merge to succeed. The check is an EXPECT because the
// ASSERT macros return without a value and do not compile in a function that returns one.
Transcript transcriptOf(const QList<TranscriptSegment> &segments)
{
    Transcript transcript;
    for (const TranscriptSegment &s : segments)
        EXPECT_TRUE(transcript.merge(s).has_value());
    return transcript;
}

} // namespace

TEST(Exporter, srtTimes)
{
    struct Case {
        const char *name;
        qint64 ms;
        const char *expected;
    };
    // 3'723'004 ms is 3'600'000 for the hour, 120'000 for two minutes, 3'000 for three seconds and
    // 4 left over. Hours are padded to two digits and may grow beyond that.
    const std::vector<Case> cases {
        { "zero", 0, "00:00:00,000" },
        { "one hour two minutes three seconds four milliseconds", 3'723'004, "01:02:03,004" },
        { "just under a minute", 59'999, "00:00:59,999" },
        { "hours are not wrapped at 24", 25 * 3'600'000LL, "25:00:00,000" },
        { "a hundred hours take more digits", 100 * 3'600'000LL, "100:00:00,000" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Exporter::srtTime(c.ms), QString::fromUtf8(c.expected));
    }
}

TEST(Exporter, srtWritesFinalSegmentsOnly)
{
    TranscriptSegment corrected = segment(Track::microphone, 5000, 6000, QStringLiteral("raw"));
    // SubRip puts --> between the two times of an entry, so an arrow in the spoken text is
    // replaced to keep it from looking like a timing line. In ---> the last three characters
    // match, which leaves one dash in front of the new arrow.
    corrected.correctedText = QStringLiteral("fixed --> twice ---> here\nsecond line");
    const Transcript transcript = transcriptOf({
        segment(Track::system, 0, 4200, QStringLiteral("Question?")),
        segment(Track::system, 4300, 4900, QStringLiteral("still talking"), false),
        corrected,
    });
    // The unfinished segment is dropped before numbering, so the corrected one becomes 2, not 3. A
    // blank line stands between entries, with none after the last.
    EXPECT_EQ(Exporter::srt(transcript),
              QStringLiteral("1\n00:00:00,000 --> 00:00:04,200\nQuestion?\n"
                             "\n"
                             "2\n00:00:05,000 --> 00:00:06,000\n"
                             "fixed \u2192 twice -\u2192 here\nsecond line\n"));
    EXPECT_EQ(Exporter::srt(Transcript()), QString());
}

TEST(Exporter, searchKeyFoldsWhatSearchIgnores)
{
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    // Folding can change the length: the six letters of Straße become seven, so a position in the
    // key is not a position in the text. Accents go whether they are part of the letter or a
    // combining mark after it, and the alef forms U+0622, U+0623 and U+0625 all become the bare
    // U+0627. Digits stay in their own script.
    const std::vector<Case> cases {
        { "upper-case accented latin", QStringLiteral("ÉCOLE Ñandú"),
          QStringLiteral("ecole nandu") },
        { "decomposed accents", QStringLiteral("Cafe\u0301"), QStringLiteral("cafe") },
        { "sharp s folds fully", QStringLiteral("Straße"), QStringLiteral("strasse") },
        { "dotted capital i", QStringLiteral("İstanbul"), QStringLiteral("istanbul") },
        { "final sigma", QStringLiteral("ΟΔΌΣ οδός"), QStringLiteral("οδοσ οδοσ") },
        { "arabic short vowels and shadda", QStringLiteral("مُدَرِّسٌ"), QStringLiteral("مدرس") },
        { "tatweel", QStringLiteral("مـــدرس"), QStringLiteral("مدرس") },
        { "alef with hamza above, below and madda",
          QStringLiteral(
              "\u0623\u062d\u0645\u062f \u0625\u0633\u0644\u0627\u0645 \u0622\u062e\u0631"),
          QStringLiteral(
              "\u0627\u062d\u0645\u062f \u0627\u0633\u0644\u0627\u0645 \u0627\u062e\u0631") },
        { "spaces punctuation and digits stay, nothing trimmed", QStringLiteral("  A-1, b?  "),
          QStringLiteral("  a-1, b?  ") },
        { "arabic-indic digits stay", QStringLiteral("\u0661\u0662\u0663"),
          QStringLiteral("\u0661\u0662\u0663") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Exporter::searchKey(c.text), c.expected);
    }
}

TEST(Exporter, findsQueriesThatDifferOnlyInFoldedRespects)
{
    const QString text = QStringLiteral("في مشروع الجامعة، اختبرنا نموذجين. Résumé review");
    // Both sides go through searchKey(), since a folded query could miss accents or vowel marks
    // left in the raw text. The queries differ by vowel signs, a tatweel, capitals without accents
    // and an alef with hamza.
    for (const QString &query : { QStringLiteral("مَشْرُوع"), QStringLiteral("الجــامعة"),
                                  QStringLiteral("RESUME"), QStringLiteral("إختبرنا") })
        EXPECT_TRUE(Exporter::searchKey(text).contains(Exporter::searchKey(query)))
            << query.toStdString();
}

namespace {

// These two must match the example session's segments word for word; both export tests below build
// their expected text from them.
const QString question
    = QStringLiteral("Tell me about a time you worked through a difficult design decision.");
const QString answer
    = QStringLiteral("في مشروع الجامعة، اختبرنا نموذجين. I asked five classmates to try both "
                     "prototypes and used their feedback to simplify navigation.");
// A fixed instant keeps the tests independent of the clock.
const QDateTime exampleTime = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

} // namespace

TEST(Exporter, markdownOfTheExampleSession)
{
    // Each transcript line opens with its start in seconds and the speaker, Remote audio for the
    // system track and You for the microphone. Empty user notes still leave their blank lines, and
    // the text ends without a newline, unlike the SRT export.
    const QString expected = QStringLiteral("# Product designer \u00b7 Practice\n"
                                            "\n"
                                            "EXAMPLE \u2014 synthetic fixture\n"
                                            "\n"
                                            "Example interview: the candidate described a "
                                            "university design project and testing two "
                                            "prototypes.\n"
                                            "\n"
                                            "## Your notes\n"
                                            "\n"
                                            "\n"
                                            "\n"
                                            "## Transcript\n"
                                            "\n"
                                            "[0s] **Remote audio**: ")
        + question + QStringLiteral("\n\n[5s] **You**: ") + answer;
    EXPECT_EQ(Exporter::markdown(ExampleSession::record(exampleTime)), expected);
}

TEST(Exporter, srtOfTheExampleSession)
{
    EXPECT_EQ(Exporter::srt(ExampleSession::record(exampleTime).transcript),
              QStringLiteral("1\n00:00:00,000 --> 00:00:04,200\n") + question
                  + QStringLiteral("\n\n2\n00:00:05,000 --> 00:00:14,000\n") + answer + u'\n');
}

TEST(Exporter, markdownPieces)
{
    // The start of 5999 ms shows that seconds are cut off, not rounded: the exported line reads
    // 5s.
    TranscriptSegment corrected = segment(Track::microphone, 5999, 7000, QStringLiteral("raw"));
    // Markdown leaves the arrow and the asterisks as typed, while the SRT export would replace the
    // arrow.
    corrected.correctedText = QStringLiteral("fixed --> *kept*");
    const Transcript transcript = transcriptOf({
        segment(Track::system, 1000, 2000, QStringLiteral("not yet"), false),
        corrected,
    });
    // Notes that exist but are empty must print an empty paragraph, not the sentence used for
    // missing notes.
    InterviewNotes emptySummary;

    struct Case {
        const char *name;
        SessionRecord record;
        QString expected;
    };
    const auto record = [](const QString &title, std::optional<InterviewNotes> notes,
                           const QString &userNotes, const Transcript &transcript) {
        SessionRecord r(title, QStringLiteral("live"), exampleTime);
        r.notes = std::move(notes);
        r.userNotes = userNotes;
        r.transcript = transcript;
        return r;
    };
    // In the last row the user notes end in a newline of their own, which is kept, so three
    // newlines stand before the Transcript heading: that one and the usual two.
    const std::vector<Case> cases {
        { "no notes and an empty transcript",
          record(QStringLiteral("T"), std::nullopt, QString(), Transcript()),
          QStringLiteral("# T\n\nNo generated notes.\n\n## Your notes\n\n\n\n## Transcript\n\n") },
        { "empty summary prints nothing",
          record(QStringLiteral("T"), emptySummary, QString(), Transcript()),
          QStringLiteral("# T\n\n\n\n## Your notes\n\n\n\n## Transcript\n\n") },
        { "verbatim text, corrected final segment, whole seconds",
          record(QStringLiteral("*Title*\nline"), std::nullopt, QStringLiteral(" my  notes\n"),
                 transcript),
          QStringLiteral("# *Title*\nline\n\nNo generated notes.\n\n## Your notes\n\n my  "
                         "notes\n\n\n## Transcript\n\n[5s] **You**: fixed --> *kept*") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Exporter::markdown(c.record), c.expected);
    }
}

TEST(ExampleSession, everyExampleIsFreshButAlike)
{
    const SessionRecord first = ExampleSession::record(exampleTime);
    const SessionRecord second = ExampleSession::record(exampleTime.addSecs(1));
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.startedAt, second.startedAt);
    EXPECT_EQ(first.startedAt, exampleTime);

    const QList<TranscriptSegment> firstFinals = first.transcript.finals();
    const QList<TranscriptSegment> secondFinals = second.transcript.finals();
    // The size checks are fatal because at() below requires both indexes to exist.
    ASSERT_EQ(firstFinals.size(), 2);
    ASSERT_EQ(secondFinals.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        const TranscriptSegment &a = firstFinals.at(i);
        const TranscriptSegment &b = secondFinals.at(i);
        EXPECT_NE(a.id, b.id);
        EXPECT_EQ(a.text, b.text);
        EXPECT_EQ(a.startMS, b.startMS);
        EXPECT_EQ(a.endMS, b.endMS);
    }
    EXPECT_EQ(first.title, second.title);
    EXPECT_EQ(first.mode, QStringLiteral("practice"));
    EXPECT_TRUE(first.isExample);
    EXPECT_EQ(first.duration, 15);
    EXPECT_EQ(first.userNotes, QString());
    EXPECT_FALSE(first.interrupted);
    EXPECT_FALSE(first.savedSuggestions.has_value());

    ASSERT_TRUE(first.notes && second.notes);
    const InterviewNotes &notes = *first.notes;
    ASSERT_EQ(notes.points.size(), 1);
    // The single point must cite the second final segment of its own record, the answer. Ids are
    // new for each record, so ids fixed in the example's code would fail here or in the comparison
    // below.
    EXPECT_EQ(notes.points.first().sourceIDs, QList<QUuid> { first.transcript.finals().at(1).id });
    EXPECT_NE(notes.points.first().sourceIDs, second.notes->points.first().sourceIDs);
    EXPECT_FALSE(notes.points.first().owner.has_value());
    EXPECT_FALSE(notes.points.first().deadline.has_value());
    EXPECT_TRUE(notes.actions.isEmpty());
    EXPECT_EQ(notes.transcriptRevision, 2);
    EXPECT_EQ(notes.transcriptRevision, first.transcript.revision());
    EXPECT_EQ(notes.promptVersion, QStringLiteral("example-1"));
    EXPECT_EQ(notes.summary, second.notes->summary);
    EXPECT_TRUE(notes.validate(first.transcript).has_value());
}

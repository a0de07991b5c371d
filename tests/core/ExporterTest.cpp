#include "Exporter.h"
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
    corrected.correctedText = QStringLiteral("fixed --> twice ---> here\nsecond line");
    const Transcript transcript = transcriptOf({
        segment(Track::system, 0, 4200, QStringLiteral("Question?")),
        segment(Track::system, 4300, 4900, QStringLiteral("still talking"), false),
        corrected,
    });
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

TEST(Exporter, queryDifferingOnlyInFoldedRespectsIsFound)
{
    const QString text = QStringLiteral("في مشروع الجامعة، اختبرنا نموذجين. Résumé review");
    for (const QString &query : { QStringLiteral("مَشْرُوع"), QStringLiteral("الجــامعة"),
                                  QStringLiteral("RESUME"), QStringLiteral("إختبرنا") })
        EXPECT_TRUE(Exporter::searchKey(text).contains(Exporter::searchKey(query)))
            << query.toStdString();
}

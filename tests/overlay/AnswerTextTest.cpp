#include "overlay/answer/AnswerText.h"
#include "overlay/answer/GrowingLines.h"
#include "overlay/answer/InlineMarkup.h"

#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <QTextDocument>

#include <memory>

namespace {

constexpr int rowWidth = 380;

struct StreamCase {
    const char *name;
    QString text;
    // Where the stream cuts the text: after each word, or each character.
    bool byCharacter;
    Qt::LayoutDirection direction;
    // Whether the row may draw its lines rather than lay out its document.
    bool byLine;
};

void PrintTo(const StreamCase &streamCase, std::ostream *out)
{
    *out << streamCase.name;
}

QStringList prefixes(const StreamCase &streamCase)
{
    QStringList cut;
    const QString &text = streamCase.text;
    for (qsizetype end = 1; end <= text.size(); ++end) {
        if (streamCase.byCharacter || end == text.size() || text.at(end) == QLatin1Char(' '))
            cut.append(text.first(end));
    }
    return cut;
}

// A row streamed delta by delta beside a row given the same text at once,
// which lays its document out: both in one themed panel, at one width.
class AnswerTextStream : public testing::TestWithParam<StreamCase> {
protected:
    void SetUp() override
    {
        Theme::apply(&root, ColorScheme::dark);
        root.setLayoutDirection(GetParam().direction);
        root.resize(rowWidth + 40, 900);
        font.setPixelSize(15);
        streamed = new AnswerText(&root);
        streamed->setGeometry(20, 20, rowWidth, 10);
        root.show();
    }

    // The row shown at once, laid out by its document: its text came before
    // it had a width.
    std::unique_ptr<AnswerText> atOnce(const QList<InlineRun> &runs)
    {
        auto row = std::make_unique<AnswerText>(&root);
        row->showRuns(runs, font);
        row->setGeometry(20, 460, rowWidth, row->heightForWidth(rowWidth));
        row->show();
        return row;
    }

    QImage pixels(const QWidget *row, const QImage &panel) const
    {
        return panel.copy(QRect(row->pos(), row->size())).convertToFormat(QImage::Format_ARGB32);
    }

    QWidget root;
    QFont font;
    AnswerText *streamed = nullptr;
};

// Every delta of the stream shows what the whole text shows drawn at once,
// line for line and pixel for pixel, at the same height; left-to-right text
// is drawn from its lines with the document never laid out, and text whose
// lines depend on each other falls back to the document.
TEST_P(AnswerTextStream, EachDeltaDrawsWhatTheTextDrawsAtOnce)
{
    const QStringList cuts = prefixes(GetParam());
    ASSERT_GT(cuts.size(), 3);
    int compared = 0;
    for (const QString &cut : cuts) {
        const QList<InlineRun> runs = InlineMarkup::parse(cut);
        streamed->showRuns(runs, font);
        streamed->resize(rowWidth, streamed->heightForWidth(rowWidth));
        const std::unique_ptr<AnswerText> reference = atOnce(runs);
        ASSERT_EQ(streamed->heightForWidth(rowWidth), reference->heightForWidth(rowWidth))
            << qPrintable(cut);
        const QImage panel = root.grab().toImage();
        ASSERT_EQ(pixels(streamed, panel), pixels(reference.get(), panel)) << qPrintable(cut);
        ++compared;
    }
    EXPECT_GT(streamed->height(), 3 * QFontMetrics(font).height()) << "the text wraps";
    EXPECT_EQ(streamed->document()->pageSize().isNull(), GetParam().byLine)
        << "whether the document was left unlaid";
    QString shown;
    for (const InlineRun &run : InlineMarkup::parse(GetParam().text))
        shown += run.text;
    EXPECT_EQ(streamed->text(), shown) << "the document holds the text it did not lay out";
    EXPECT_EQ(compared, cuts.size());
}

const QString plain = QStringLiteral(
    "Measure first, then split reads from writes so that the replicas take the load of "
    "every report while the primary keeps the writes, and shard by account once a single "
    "primary can no longer keep up with the busiest hour of the week.");

INSTANTIATE_TEST_SUITE_P(
    Streams, AnswerTextStream,
    testing::Values(
        StreamCase { "plain_word_by_word", plain, false, Qt::LeftToRight, true },
        StreamCase { "plain_character_by_character", plain.first(150), true, Qt::LeftToRight,
                     true },
        StreamCase { "styled",
                     QStringLiteral("Keep **the primary** for *writes*, run `EXPLAIN ANALYZE` "
                                    "on the slow ~~joins~~ queries and read "
                                    "[the guide](https://example.com/guide) before the "
                                    "**migration window** of the night closes at 02:00."),
                     false, Qt::LeftToRight, true },
        StreamCase { "english_in_a_right_to_left_panel", plain, false, Qt::RightToLeft, true },
        StreamCase { "a_word_wider_than_the_row",
                     QStringLiteral("The lung disease called "
                                    "pneumonoultramicroscopicsilicovolcanoconiosis"
                                    "pneumonoultramicroscopicsilicovolcanoconiosis is long, "
                                    "and the line after it wraps as the document wraps it"),
                     false, Qt::LeftToRight, false },
        StreamCase { "a_right_to_left_letter_beyond_the_first_plane",
                     plain.first(90) + QStringLiteral(" \U0001E900\U0001E901 ") + plain.sliced(90),
                     false, Qt::LeftToRight, false },
        StreamCase { "arabic_with_english_islands",
                     QStringLiteral("شغّل make test قبل 2024 ثم انشر النسخة الجديدة على "
                                    "الخوادم بعد أن تتأكد من أن كل الاختبارات نجحت وأن "
                                    "السجلات نظيفة تمامًا"),
                     false, Qt::RightToLeft, false }),
    [](const testing::TestParamInfo<StreamCase> &info) { return std::string(info.param.name); });

// The lines take text read left to right throughout, in one paragraph:
// anything else is laid out by the document.
TEST(GrowingLinesText, TakesLeftToRightTextOfOneParagraphAlone)
{
    const struct {
        QString text;
        bool taken;
    } cases[] = {
        { QStringLiteral("Plain text, numbers 2024 and (punctuation)."), true },
        { QStringLiteral("code\tafter a tab, an emoji \U0001F680 and an accent e\u0301"), true },
        { QStringLiteral("an Arabic word \u0639\u0631\u0628\u064A inside"), false },
        { QStringLiteral("a Hebrew letter \u05D0"), false },
        { QStringLiteral("an Adlam letter \U0001E900 beyond the first plane"), false },
        { QStringLiteral("half of a pair at the end \xD83D"), false },
        { QString(QChar(0xDE80)) + QStringLiteral(" the other half at the start"), false },
        { QStringLiteral("a line\u2028separator"), false },
        { QStringLiteral("two\nparagraphs"), false },
        { QStringLiteral("an embedding \u202Bof its own"), false },
    };
    for (const auto &each : cases)
        EXPECT_EQ(GrowingLines::takes(each.text), each.taken) << qPrintable(each.text);
}

} // namespace

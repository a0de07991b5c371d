/*
 * Checks the two stages that prepare the example answer for display: paragraphs cuts the raw text
 * at blank lines, and html turns one paragraph into rich text. The first tests feed the cutter
 * partial and finished answers, and the finished one goes on through html. The parameterised suite
 * then covers the markup rules one paragraph at a time.
 */
#include "CaseName.h"

#include "guide/GuideTexts.h"
#include "guide/rehearsal/ExampleAnswerText.h"

#include <gtest/gtest.h>

namespace {

// Two line breaks in a row make one cut, taken from the left. In "a\n\n\nb" the first two are used
// up and the third stays at the start of the next piece, giving "a" and "\nb". Empty pieces are
// kept, so even an empty answer yields one paragraph.
TEST(ExampleAnswerText, cutsAtEveryBlankLineAndKeepsEmptyPieces)
{
    struct Case {
        const char *name;
        QString answer;
        QStringList paragraphs;
    };
    for (const Case &c : {
             Case { "an answer not yet begun is one empty paragraph", QString(), { QString() } },
             Case { "a single line break stays inside its paragraph",
                    QStringLiteral("**What I did**\nI tested"),
                    { QStringLiteral("**What I did**\nI tested") } },
             Case { "a blank line cuts",
                    QStringLiteral("a\n\nb"),
                    { QStringLiteral("a"), QStringLiteral("b") } },
             Case { "a streamed cut leaves an empty last paragraph",
                    QStringLiteral("a\n\n"),
                    { QStringLiteral("a"), QString() } },
             Case { "three line breaks cut once and keep one",
                    QStringLiteral("a\n\n\nb"),
                    { QStringLiteral("a"), QStringLiteral("\nb") } },
         })
        EXPECT_EQ(ExampleAnswerText::paragraphs(c.answer), c.paragraphs) << c.name;
}

TEST(ExampleAnswerText, theFinishedEnglishAnswerReadsAsFourParagraphs)
{
    const QString answer = GuideTexts::exampleAnswer(
        [](const QString &english, const QString &) { return english; });
    // The added space joins the last paragraph and must not create a fifth. That paragraph is
    // compared by its beginning, so the space does not matter there.
    const QStringList paragraphs = ExampleAnswerText::paragraphs(answer + u' ');
    // Indexes 0 to 3 are read below, so a wrong count has to stop the test.
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_EQ(ExampleAnswerText::html(paragraphs[0]),
              QStringLiteral("<span style=\"white-space:pre-wrap\"><b>Start with the "
                             "decision.</b></span>"));
    EXPECT_FALSE(ExampleAnswerText::html(paragraphs[1]).contains(QStringLiteral("<b>")));
    EXPECT_TRUE(ExampleAnswerText::html(paragraphs[2])
                    .startsWith(QStringLiteral("<span style=\"white-space:pre-wrap\"><b>What I "
                                               "did</b>\nI tested")));
    EXPECT_TRUE(ExampleAnswerText::html(paragraphs[3])
                    .startsWith(QStringLiteral("<span style=\"white-space:pre-wrap\"><b>Make it "
                                               "yours</b>\nDescribe")));
}

struct MarkupCase {
    const char *name;
    QString paragraph;
    // Expected inner markup only; the test adds the span that html puts around every paragraph
    // listed here.
    QString html;
};

void PrintTo(const MarkupCase &row, std::ostream *out)
{
    *out << row.name;
}

class ExampleAnswerMarkup : public testing::TestWithParam<MarkupCase> { };

TEST_P(ExampleAnswerMarkup, buildsRichTextOnlyFromEscapedText)
{
    const QString wrapped = QStringLiteral("<span style=\"white-space:pre-wrap\">")
        + GetParam().html + QStringLiteral("</span>");
    // Compared as std::string, which GoogleTest prints as text when the two differ.
    EXPECT_EQ(ExampleAnswerText::html(GetParam().paragraph).toStdString(), wrapped.toStdString());
}

// Double stars become real bold tags, while tags already in the text come out escaped, so a
// written <b> shows as characters. Stars without a closing pair stay visible, as happens while
// text is still arriving. A line break stays a plain newline instead of a tag, and the span's
// pre-wrap style makes it show.
INSTANTIATE_TEST_SUITE_P(
    Paragraphs, ExampleAnswerMarkup,
    testing::Values(
        MarkupCase { "closed stars turn bold", QStringLiteral("**What I did**"),
                     QStringLiteral("<b>What I did</b>") },
        MarkupCase { "stars not yet closed show as written", QStringLiteral("**What I "),
                     QStringLiteral("**What I ") },
        MarkupCase { "tags in the text show as text", QStringLiteral("<img src=x> & <b>bold</b>"),
                     QStringLiteral("&lt;img src=x&gt; &amp; &lt;b&gt;bold&lt;/b&gt;") },
        MarkupCase { "a link to another scheme stays as written",
                     QStringLiteral("[open](file:///etc/passwd)"),
                     QStringLiteral("[open](file:///etc/passwd)") },
        MarkupCase { "bold inside a line keeps the line break after it",
                     QStringLiteral("**Make it yours**\nDescribe"),
                     QStringLiteral("<b>Make it yours</b>\nDescribe") }),
    CaseName {});

} // namespace

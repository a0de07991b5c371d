/*
 * Checks how answer text is split into paragraphs, headings, bullets, numbered items and code
 * blocks. One table of texts and expected blocks serves both tests. The first parses each text
 * whole and compares block by block. The second joins the same texts into one long document, feeds
 * it in growing pieces to AnswerDocument::Growing and compares every result with a whole parse, so
 * AnswerDocument::blocks is the measure there and the first test is what vouches for it.
 */
#include "AnswerDocument.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Block = AnswerBlock;
constexpr Block::Kind paragraph = Block::Kind::paragraph;
constexpr Block::Kind heading = Block::Kind::heading;
constexpr Block::Kind bullet = Block::Kind::bullet;
constexpr Block::Kind code = Block::Kind::code;

struct Case {
    const char *name;
    QString text;
    std::vector<Block> expected;
};

// Leaves the number at its default, which the first test compares as well, so a bullet or
// paragraph that gained a number would fail.
Block block(Block::Kind kind, const QString &text)
{
    return Block(kind, text);
}

// The number is text, not an integer, because an item keeps its digits as written, such as the
// Arabic-Indic three in the table.
Block numbered(const QString &number, const QString &text)
{
    return Block::numberedItem(number, text);
}

// Counts through the digits and starts again after 9, so digits(12) is "012345678901". A lost or
// moved character shows up in the comparison, not just a wrong length.
QString digits(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'0' + i % 10);
    return text;
}

// The four asterisks count towards the heading limit: bold(80) is 84 characters long and still a
// heading, while bold(81) is 85 and stays a paragraph with its asterisks.
QString bold(int innerCount)
{
    return QStringLiteral("**") + digits(innerCount) + QStringLiteral("**");
}

// Thumbs up with a skin tone: four UTF-16 units, one user-perceived character.
QString thumbs(int count)
{
    return QStringLiteral("\U0001F44D\U0001F3FD").repeated(count);
}

// Several rows sit on either side of a limit: six hashes make a heading and seven do not; "123."
// numbers an item and "2024." does not. The thumbs row has 320 UTF-16 units between its asterisks
// but 80 characters, so it passes only if characters are counted. The growing test joins these
// rows in this order, so a new row that leaves a fence open changes how the rows after it are read
// there.
const std::vector<Case> cases {
    { "empty text gives nothing", QStringLiteral(""), {} },
    { "only spaces tabs and line breaks give nothing", QStringLiteral("  \t\n\r\n \u00a0 \n"), {} },
    { "plain lines join into one paragraph until a blank line",
      QStringLiteral("first line\nsecond line\n\nthird line"),
      { block(paragraph, QStringLiteral("first line second line")),
        block(paragraph, QStringLiteral("third line")) } },
    { "crlf line breaks behave like lf",
      QStringLiteral("first line\r\nsecond line\r\n\r\nthird line"),
      { block(paragraph, QStringLiteral("first line second line")),
        block(paragraph, QStringLiteral("third line")) } },
    { "a lone carriage return stays part of its line",
      QStringLiteral("one\rtwo"),
      { block(paragraph, QStringLiteral("one\rtwo")) } },
    { "surrounding tabs and no-break spaces are trimmed",
      QStringLiteral("\t\u00a0 text \u2003"),
      { block(paragraph, QStringLiteral("text")) } },
    { "two hashes and a space make a heading",
      QStringLiteral("## Title here "),
      { block(heading, QStringLiteral("Title here")) } },
    { "six hashes still make a heading",
      QStringLiteral("###### Deep"),
      { block(heading, QStringLiteral("Deep")) } },
    { "title glued to the hash is a paragraph",
      QStringLiteral("#Title"),
      { block(paragraph, QStringLiteral("#Title")) } },
    { "seven hashes are a paragraph",
      QStringLiteral("####### Title"),
      { block(paragraph, QStringLiteral("####### Title")) } },
    { "a lone hash is a paragraph",
      QStringLiteral("  #  "),
      { block(paragraph, QStringLiteral("#")) } },
    { "hash followed by a tab is a paragraph",
      QStringLiteral("#\tTitle"),
      { block(paragraph, QStringLiteral("#\tTitle")) } },
    { "short bold phrase is a heading",
      QStringLiteral("**Key strengths**"),
      { block(heading, QStringLiteral("Key strengths")) } },
    { "bold around one character is still a heading",
      QStringLiteral("**a**"),
      { block(heading, QStringLiteral("a")) } },
    { "four asterisks alone are a paragraph",
      QStringLiteral("****"),
      { block(paragraph, QStringLiteral("****")) } },
    { "two bold phrases with text between are a paragraph",
      QStringLiteral("**One** and **two**"),
      { block(paragraph, QStringLiteral("**One** and **two**")) } },
    { "bold heading keeps inner spaces",
      QStringLiteral("** spaced **"),
      { block(heading, QStringLiteral(" spaced ")) } },
    { "bold heading of 84 characters", bold(80), { block(heading, digits(80)) } },
    { "bold line of 85 characters is a paragraph", bold(81), { block(paragraph, bold(81)) } },
    { "bold length counts user-perceived characters",
      QStringLiteral("**") + thumbs(80) + QStringLiteral("**"),
      { block(heading, thumbs(80)) } },
    { "each of the four bullet markers makes its own bullet",
      QStringLiteral("- dash\n* star\n\u2022 dot\n\u2013 en dash"),
      { block(bullet, QStringLiteral("dash")), block(bullet, QStringLiteral("star")),
        block(bullet, QStringLiteral("dot")), block(bullet, QStringLiteral("en dash")) } },
    { "bullet text is not trimmed further",
      QStringLiteral("-  two spaces"),
      { block(bullet, QStringLiteral(" two spaces")) } },
    { "dash glued to a word is a paragraph",
      QStringLiteral("-word"),
      { block(paragraph, QStringLiteral("-word")) } },
    { "numbered items keep their number as written",
      QStringLiteral("1. one\n12) twelve\n123. many"),
      { numbered(QStringLiteral("1"), QStringLiteral("one")),
        numbered(QStringLiteral("12"), QStringLiteral("twelve")),
        numbered(QStringLiteral("123"), QStringLiteral("many")) } },
    { "arabic-indic digits number an item",
      QStringLiteral("\u0663. \u062b\u0644\u0627\u062b\u0629"),
      { numbered(QStringLiteral("\u0663"), QStringLiteral("\u062b\u0644\u0627\u062b\u0629")) } },
    { "a year at the start of a sentence is a paragraph",
      QStringLiteral("2024. A good year"),
      { block(paragraph, QStringLiteral("2024. A good year")) } },
    { "a decimal number is a paragraph",
      QStringLiteral("1.5 times faster"),
      { block(paragraph, QStringLiteral("1.5 times faster")) } },
    { "a number without its separator is a paragraph",
      QStringLiteral("3 reasons"),
      { block(paragraph, QStringLiteral("3 reasons")) } },
    { "fenced code keeps indentation and markers",
      QStringLiteral("```python\nlet a = 1\n  # not a heading\n- not a bullet\n```"),
      { block(code, QStringLiteral("let a = 1\n  # not a heading\n- not a bullet")) } },
    { "two fence lines make one empty code block",
      QStringLiteral("```\n```"),
      { block(code, QStringLiteral("")) } },
    { "streaming text cut inside a fence shows its code so far",
      QStringLiteral("Intro line\n```python\nprint(1)"),
      { block(paragraph, QStringLiteral("Intro line")), block(code, QStringLiteral("print(1)")) } },
    { "an unclosed fence with nothing after it adds nothing",
      QStringLiteral("Intro line\n```"),
      { block(paragraph, QStringLiteral("Intro line")) } },
    { "streaming text cut mid-line keeps the partial line",
      QStringLiteral("- first\n- sec"),
      { block(bullet, QStringLiteral("first")), block(bullet, QStringLiteral("sec")) } },
    { "a fence ends the paragraph before it",
      QStringLiteral("text\n  ```\ncode\n```\nafter"),
      { block(paragraph, QStringLiteral("text")), block(code, QStringLiteral("code")),
        block(paragraph, QStringLiteral("after")) } },
    { "a plain line after a bullet starts a new paragraph",
      QStringLiteral("- item\ncontinued"),
      { block(bullet, QStringLiteral("item")), block(paragraph, QStringLiteral("continued")) } },
    { "a heading interrupts a paragraph",
      QStringLiteral("one\n# Head\ntwo"),
      { block(paragraph, QStringLiteral("one")), block(heading, QStringLiteral("Head")),
        block(paragraph, QStringLiteral("two")) } },
};

} // namespace

TEST(AnswerDocument, blocksOfEachKindOfLine)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Block> actual = AnswerDocument::blocks(c.text);
        // Stops at a wrong count, since the loop below indexes both lists with the same i.
        ASSERT_EQ(actual.size(), qsizetype(c.expected.size()));
        for (qsizetype i = 0; i < actual.size(); ++i) {
            // The fields are compared one at a time, so a failure names the field and the block
            // instead of reporting two unequal lists.
            EXPECT_EQ(toString(actual[i].kind), toString(c.expected[i].kind)) << "block " << i;
            EXPECT_EQ(actual[i].text, c.expected[i].text) << "block " << i;
            EXPECT_EQ(actual[i].number, c.expected[i].number) << "block " << i;
        }
    }
}

// A text streamed in at any step, taken back a little, or changed anywhere
// gives the blocks of that text parsed whole; while it only grows, the
// blocks that ended before the open one are kept, not parsed again.
TEST(AnswerDocument, aGrowingTextGivesTheBlocksOfTheWholeTextAndKeepsThoseThatEnded)
{
    // The blank line after each row ends its last paragraph. Two neighbouring rows leave a fence
    // open; joined, the fence line of the second closes the one from the first, and the rows after
    // them are read as ordinary text again.
    QString text;
    for (const Case &c : cases)
        text += c.text + QStringLiteral("\n\n");
    // Brings in CRLF around a fence and ends in a plain paragraph that is still open, which the
    // checks after the loops extend.
    text += QStringLiteral("## Plan\r\n- one\r\n```\r\ncode\r\n```\r\n**Done**\nlast words");
    // Step 1 stops after every UTF-16 unit, so it also cuts between a carriage return and its line
    // feed, inside a fence marker and inside a surrogate pair. The larger steps deliver several
    // lines at once.
    for (const qsizetype step : { 1, 3, 7, 40 }) {
        SCOPED_TRACE(step);
        // Lives through all lengths of one step, so each call builds on what the calls before it
        // left behind.
        AnswerDocument::Growing growing;
        for (qsizetype length = 0; length <= text.size(); length += step) {
            const QString prefix = text.first(length);
            const QList<Block> expected = AnswerDocument::blocks(prefix);
            ASSERT_EQ(growing.blocks(prefix), expected) << "at " << length;
            EXPECT_LE(growing.kept(), expected.size());
            // Up to two units are taken back, and the next round grows from there: with step 1 the
            // lengths go 10, 8, 11, 9, 12. The minimum keeps the first rounds from removing more
            // than there is.
            const QString takenBack = prefix.chopped(std::min<qsizetype>(length, 2));
            ASSERT_EQ(growing.blocks(takenBack), AnswerDocument::blocks(takenBack))
                << "taken back at " << length;
        }
    }

    AnswerDocument::Growing growing;
    // The result is not needed; the call fills the parser so that the next one has something to
    // keep.
    growing.blocks(text);
    const QString grown = text + QStringLiteral(" and more");
    EXPECT_EQ(growing.blocks(grown), AnswerDocument::blocks(grown));
    // The added words join "last words", the open paragraph, so every block but the last one has
    // to be kept.
    EXPECT_EQ(growing.kept(), AnswerDocument::blocks(grown).size() - 1)
        << "only the open paragraph is parsed again";
    QString changed = grown;
    // The first row is empty, so this overwrites a line feed from the separator. The texts now
    // differ from the first character on, and nothing that was parsed before may be kept.
    changed[0] = u'X';
    EXPECT_EQ(growing.blocks(changed), AnswerDocument::blocks(changed));
    EXPECT_EQ(growing.kept(), 0);
}

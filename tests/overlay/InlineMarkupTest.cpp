/*
 * Feeds strings to InlineMarkup::parse and compares the flat list of styled runs that comes back,
 * then hands such runs to InlineMarkup::html and compares the result. Two table-driven suites do
 * this: the text of a case goes in through GetParam, and the expected runs are written with the
 * small builders below. Separate tests after them check which URLs count as openable and how
 * parsing copes with very long and deeply nested input. The cases share no state, so their order
 * does not matter.
 */
#include "CaseName.h"

#include "overlay/answer/InlineMarkup.h"

#include <gtest/gtest.h>

#include <ostream>

// Declared outside the unnamed namespace so that googletest finds it by argument-dependent lookup
// on InlineRun and can print the elements of a mismatched list readably. The styles are
// independent flags, so several may follow one text: a strong link labelled "the" prints as "the"
// in quotes, then strong, then link and its address.
void PrintTo(const InlineRun &run, std::ostream *out)
{
    *out << '"' << run.text.toStdString() << '"';
    if (run.style.emphasis)
        *out << " em";
    if (run.style.strong)
        *out << " strong";
    if (run.style.code)
        *out << " code";
    if (run.style.strikethrough)
        *out << " strike";
    if (!run.style.link.isEmpty())
        *out << " link " << run.style.link.toString().toStdString();
}

namespace {

// The style is left out and so takes its defaults: no flag set and an empty link.
InlineRun plain(const QString &text)
{
    return { text };
}

InlineRun em(const QString &text)
{
    return { text, { .emphasis = true } };
}

InlineRun strong(const QString &text)
{
    return { text, { .strong = true } };
}

InlineRun code(const QString &text)
{
    return { text, { .code = true } };
}

InlineRun strike(const QString &text)
{
    return { text, { .strikethrough = true } };
}

// The style is taken by value and only its link is replaced, so a caller can pass `{ .strong =
// true }` to expect a link whose label is also strong.
InlineRun link(const QString &text, const QString &url, InlineStyle style = {})
{
    style.link = QUrl(url);
    return { text, style };
}

// The name may hold spaces and punctuation, which googletest does not accept in a test name; that
// is why each suite passes CaseName as its name generator.
struct RunsCase {
    std::string name;
    QString text;
    QList<InlineRun> runs;
};

class Runs : public testing::TestWithParam<RunsCase> { };

// The lists must match run by run, so where the text is cut matters as well as its styles: a
// rejected link has to come back as one plain run, not as several neighbouring pieces.
TEST_P(Runs, AreTheStyledPiecesOfTheText)
{
    EXPECT_EQ(InlineMarkup::parse(GetParam().text), GetParam().runs);
}

// Nested styles are expected flattened, not as a tree: `**bold *both* bold**` gives three runs,
// strong, strong with emphasis, then strong again. Markers that form a style vanish from the text,
// while those that form none stay in it character for character. A link whose target is refused
// keeps its brackets and address too, so the reader sees what was written. Backslashes are doubled
// for C++ alone: the escape case parses `\*not\*` and expects `*not*`.
INSTANTIATE_TEST_SUITE_P(
    InlineMarkup, Runs,
    testing::Values(
        RunsCase { "plain text is one run", "Tell them why.", { plain("Tell them why.") } },
        RunsCase { "empty text has no runs", "", {} },
        RunsCase { "strong and emphasis",
                   "I **led** the *migration* and __shipped__ _it_",
                   { plain("I "), strong("led"), plain(" the "), em("migration"), plain(" and "),
                     strong("shipped"), plain(" "), em("it") } },
        RunsCase { "emphasis nested in strong",
                   "**bold *both* bold**",
                   { strong("bold "),
                     { "both", { .emphasis = true, .strong = true } },
                     strong(" bold") } },
        RunsCase { "strong nested in emphasis",
                   "*a **b** c*",
                   { em("a "), { "b", { .emphasis = true, .strong = true } }, em(" c") } },
        RunsCase { "code span keeps markup as text",
                   "run `make **all**` now",
                   { plain("run "), code("make **all**"), plain(" now") } },
        RunsCase { "double backticks hold a backtick", "``a`b``", { code("a`b") } },
        RunsCase { "strikethrough", "~~old~~ new", { strike("old"), plain(" new") } },
        RunsCase { "unclosed strong stays as written", "**bold", { plain("**bold") } },
        RunsCase { "unclosed emphasis stays as written", "a *b", { plain("a *b") } },
        RunsCase { "unclosed code stays as written", "a `b", { plain("a `b") } },
        RunsCase { "unclosed strikethrough stays as written", "~~a", { plain("~~a") } },
        RunsCase { "a marker before a space opens nothing", "2 * 3 * 4", { plain("2 * 3 * 4") } },
        RunsCase {
            "underscores inside words are text", "snake_case_name", { plain("snake_case_name") } },
        RunsCase { "a single tilde is text", "~5 years", { plain("~5 years") } },
        RunsCase { "escaped markers are text", "\\*not\\* \\[x\\]", { plain("*not* [x]") } },
        RunsCase { "block syntax stays as written",
                   "> quoted # not a heading 1. not an item",
                   { plain("> quoted # not a heading 1. not an item") } },
        RunsCase {
            "http link", "[docs](http://example.com/a)", { link("docs", "http://example.com/a") } },
        RunsCase { "https link with strong label",
                   "see [**the** guide](https://example.com/g?x=1)",
                   { plain("see "), link("the", "https://example.com/g?x=1", { .strong = true }),
                     link(" guide", "https://example.com/g?x=1") } },
        RunsCase { "file link stays text", "[x](file:///x)", { plain("[x](file:///x)") } },
        RunsCase { "javascript link stays text",
                   "[x](javascript:alert(1))",
                   { plain("[x](javascript:alert(1))") } },
        RunsCase { "the app's own scheme stays text",
                   "[sign in](com.tesrano.desktop://callback?code=1)",
                   { plain("[sign in](com.tesrano.desktop://callback?code=1)") } },
        RunsCase {
            "data link stays text", "[x](data:text/html,hi)", { plain("[x](data:text/html,hi)") } },
        RunsCase {
            "mailto link stays text", "[mail](mailto:a@b.c)", { plain("[mail](mailto:a@b.c)") } },
        RunsCase { "relative link stays text", "[x](/etc/passwd)", { plain("[x](/etc/passwd)") } },
        RunsCase { "http without a host stays text", "[x](http:foo)", { plain("[x](http:foo)") } },
        RunsCase {
            "a target with spaces is no link", "[x](http://a b)", { plain("[x](http://a b)") } },
        RunsCase { "brackets without a target are text", "[1] and [2]", { plain("[1] and [2]") } },
        RunsCase { "raw html is text",
                   "<img src=file:///etc/passwd>",
                   { plain("<img src=file:///etc/passwd>") } }),
    CaseName());

struct HtmlCase {
    std::string name;
    QString text;
    QString html;
};

class Html : public testing::TestWithParam<HtmlCase> { };

// The expected html in a case leaves out the enclosing span, which is added here once for the
// whole text. Its pre-wrap style keeps repeated spaces and line breaks that HTML would otherwise
// collapse.
TEST_P(Html, EscapesEverythingItDidNotBuild)
{
    const QString open = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    EXPECT_EQ(InlineMarkup::html(InlineMarkup::parse(GetParam().text)),
              open + GetParam().html + QStringLiteral("</span>"));
}

// Tags follow a fixed order, whatever the order of the markers: in `**~~*`x`*~~**` the
// strikethrough encloses the emphasis, yet the output puts `<i>` outside `<s>`. Escaping applies
// to link targets as well as to text, so the `&` in `?q=1&r=2` becomes `&amp;` inside the href.
INSTANTIATE_TEST_SUITE_P(
    InlineMarkup, Html,
    testing::Values(HtmlCase { "an image tag is shown as text", "<img src=file:///etc/passwd>",
                               "&lt;img src=file:///etc/passwd&gt;" },
                    HtmlCase { "a script inside strong is escaped", "**<script>x</script>**",
                               "<b>&lt;script&gt;x&lt;/script&gt;</b>" },
                    HtmlCase { "ampersands and quotes", "a & \"b\"", "a &amp; &quot;b&quot;" },
                    HtmlCase { "styles nest in a fixed order", "**~~*`x`*~~**",
                               "<b><i><s><code>x</code></s></i></b>" },
                    HtmlCase { "a link target is escaped in its attribute",
                               "[x](https://e.com/a?q=1&r=2)",
                               "<a href=\"https://e.com/a?q=1&amp;r=2\">x</a>" },
                    HtmlCase { "a quote in a link target leaves it text",
                               "[x](https://e.com/a\"onclick=b)",
                               "[x](https://e.com/a&quot;onclick=b)" },
                    HtmlCase { "a file link is no anchor", "[x](file:///x)", "[x](file:///x)" }),
    CaseName());

TEST(InlineMarkup, OpensOnlyHttpAndHttpsWithAHost)
{
    // QUrl lowercases the scheme while parsing, so the capital HTTP address counts as http.
    EXPECT_TRUE(InlineMarkup::isOpenable(QUrl(QStringLiteral("https://example.com"))));
    EXPECT_TRUE(InlineMarkup::isOpenable(QUrl(QStringLiteral("HTTP://example.com/x"))));
    // `http:relative` has an accepted scheme but no host, so the scheme alone is not enough.
    for (const char *url : { "file:///etc/passwd", "com.tesrano.desktop://x", "ftp://a.b/",
                             "javascript:alert(1)", "http:relative", "", "data:,x" })
        EXPECT_FALSE(InlineMarkup::isOpenable(QUrl(QString::fromUtf8(url)))) << url;
}

// Unclosed markers scan ahead once, not once per marker: a long hostile
// paragraph parses in linear time.
TEST(InlineMarkup, ManyUnclosedMarkersStayText)
{
    // Each marker stands before a letter, so it could open a style, but has a space before it and
    // so closes none. The 17 characters repeated 20000 times make 340000, enough for a fresh scan
    // to the end from each marker to take very long.
    const QString text = QStringLiteral("**a [b ~~c _d *e ").repeated(20000);
    const QList<InlineRun> runs = InlineMarkup::parse(text);
    // An assertion that stops the test, because first() needs a list that is not empty. One run
    // also means the failed markers were joined with the text around them.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().text, text);
}

TEST(InlineMarkup, DeepNestingEndsAsText)
{
    // 200 pairs of tildes on each side could open 200 levels. The test asks that parsing returns
    // and the letter inside survives; how many tildes remain as text is left open.
    const QString text = QStringLiteral("~~").repeated(200) + QStringLiteral("x")
        + QStringLiteral("~~").repeated(200);
    QString shown;
    // Joined first, since the text may come back split over several runs.
    for (const InlineRun &run : InlineMarkup::parse(text))
        shown += run.text;
    EXPECT_TRUE(shown.contains(u'x'));
}

} // namespace

/*
 * Splits a string into styled runs by walking it from left to right, and separately turns runs
 * into HTML. At an opening marker, parseRange asks a search helper where the span ends: if there
 * is an end, it parses the inside with the added style by calling itself; if not, the marker joins
 * the plain text. The searches for emphasis and label ends step over escapes and code spans, and
 * all searches share one map of failures. isOpenable guards links both when parsing and when
 * writing HTML.
 */
#include "overlay/answer/InlineMarkup.h"

#include <map>
#include <optional>
#include <utility>

namespace {

// Markers nested deeper than this are read as text, so no answer can make
// the parser recurse without bound.
constexpr int maximumDepth = 16;

// False for the null character that parseRange passes at the end of a range, so a trailing
// backslash stays text. Letters fail too: "\n" typed as two characters keeps its backslash.
bool isAsciiPunctuation(QChar c)
{
    return c.unicode() < 128 && (c.isPunct() || c.isSymbol());
}

struct LinkSpan {
    qsizetype labelFrom;
    qsizetype labelTo;
    QString target;
    qsizetype end;
};

class Parser {
public:
    explicit Parser(const QString &text) : m_text(text) { }

    QList<InlineRun> runs()
    {
        parseRange(0, m_text.size(), {}, 0);
        // Moves the result out, so a parser serves one call.
        return std::move(m_runs);
    }

private:
    void parseRange(qsizetype from, qsizetype to, const InlineStyle &style, int depth);
    void append(const QString &text, const InlineStyle &style);
    qsizetype backtickRun(qsizetype at, qsizetype to) const;
    // Where the code span opened by `count` backticks ends, or -1.
    qsizetype closingBackticks(qsizetype from, qsizetype to, qsizetype count);
    // Where `delimiter` closes a span that opened just before `from`, or -1.
    qsizetype closing(qsizetype from, qsizetype to, const QString &delimiter);
    // The first "]" after `from` outside code spans and escapes, or -1.
    qsizetype labelEnd(qsizetype from, qsizetype to);
    std::optional<LinkSpan> linkAt(qsizetype at, qsizetype to);
    // Steps over an escape or a code span at `at`; the index after it, or
    // `at` when neither starts there.
    qsizetype skipLiteral(qsizetype at, qsizetype to);

    // Held by reference: the string must outlive the parser.
    const QString &m_text;
    QList<InlineRun> m_runs;
    // A search that found no closing marker from some index finds none from
    // any later one either: remembering that keeps unclosed markers linear.
    std::map<std::pair<QString, qsizetype>, qsizetype> m_failedFrom;
};

void Parser::append(const QString &text, const InlineStyle &style)
{
    if (text.isEmpty())
        return;
    // Joins text to the previous run when the styles match. With the check for empty text above,
    // this leaves no empty run and no two neighbours of equal style.
    if (!m_runs.isEmpty() && m_runs.last().style == style) {
        m_runs.last().text += text;
        return;
    }
    m_runs.append({ text, style });
}

qsizetype Parser::backtickRun(qsizetype at, qsizetype to) const
{
    qsizetype end = at;
    while (end < to && m_text[end] == u'`')
        ++end;
    return end - at;
}

qsizetype Parser::closingBackticks(qsizetype from, qsizetype to, qsizetype count)
{
    // The range's end is part of the key because a marker missing from a nested range may still
    // stand in the wider one.
    const auto key = std::make_pair(QString(count, u'`'), to);
    if (const auto failed = m_failedFrom.find(key);
        failed != m_failedFrom.end() && failed->second <= from)
        return -1;
    for (qsizetype j = from; j < to;) {
        const qsizetype run = backtickRun(j, to);
        if (run == count)
            return j;
        // Jumps over a run of the wrong length whole, so no part of it can match. In "``a`b``" the
        // single backtick at 3 is passed and the pair at 5 closes.
        j += run > 0 ? run : 1;
    }
    m_failedFrom[key] = from;
    return -1;
}

qsizetype Parser::skipLiteral(qsizetype at, qsizetype to)
{
    // Passes whatever follows the backslash, though parseRange unescapes only punctuation. No
    // search loses a match by it, since each closing marker is itself punctuation.
    if (m_text[at] == u'\\' && at + 1 < to)
        return at + 2;
    if (m_text[at] == u'`') {
        const qsizetype count = backtickRun(at, to);
        const qsizetype close = closingBackticks(at + count, to, count);
        return close >= 0 ? close + count : at + count;
    }
    return at;
}

// Finds the first delimiter that can end the span, which needs a character other than a space
// before it.
qsizetype Parser::closing(qsizetype from, qsizetype to, const QString &delimiter)
{
    const auto key = std::make_pair(delimiter, to);
    if (const auto failed = m_failedFrom.find(key);
        failed != m_failedFrom.end() && failed->second <= from)
        return -1;
    const QChar marker = delimiter[0];
    for (qsizetype j = from; j < to;) {
        if (const qsizetype skipped = skipLiteral(j, to); skipped != j) {
            j = skipped;
            continue;
        }
        // In "*a **b** c*" the search from 1 meets the pair at 3, finds its partner at 6 and
        // resumes at 8, so the marker at 10 closes the outer span. Without this the outer span
        // would end at 3 or 4 if the spacing allowed it. A pair with no partner is stepped over.
        if (delimiter.size() == 1 && m_text[j] == marker && j + 1 < to && m_text[j + 1] == marker) {
            // A doubled marker inside a single one belongs to a nested span.
            const qsizetype inner = closing(j + 2, to, QString(2, marker));
            j = inner >= 0 ? inner + 2 : j + 2;
            continue;
        }
        const bool matches = QStringView(m_text).mid(j, delimiter.size()) == delimiter;
        // Being past `from` rules out empty spans, so "****" stays text, and it keeps the look
        // back inside the range.
        const bool closesWord = j > from && !m_text[j - 1].isSpace();
        // An underscore inside a word (snake_case) closes nothing.
        const qsizetype after = j + delimiter.size();
        // Looks past `to` on purpose: the end of a nested range need not be the end of a word.
        const bool wordGoesOn
            = marker == u'_' && after < m_text.size() && m_text[after].isLetterOrNumber();
        // The comparison above can read beyond the range, so a delimiter that straddles `to` has
        // to be refused here.
        if (matches && j + delimiter.size() <= to && closesWord && !wordGoesOn)
            return j;
        ++j;
    }
    m_failedFrom[key] = from;
    return -1;
}

qsizetype Parser::labelEnd(qsizetype from, qsizetype to)
{
    const auto key = std::make_pair(QStringLiteral("]"), to);
    if (const auto failed = m_failedFrom.find(key);
        failed != m_failedFrom.end() && failed->second <= from)
        return -1;
    for (qsizetype j = from; j < to;) {
        if (const qsizetype skipped = skipLiteral(j, to); skipped != j) {
            j = skipped;
            continue;
        }
        if (m_text[j] == u']')
            return j;
        ++j;
    }
    m_failedFrom[key] = from;
    return -1;
}

std::optional<LinkSpan> Parser::linkAt(qsizetype at, qsizetype to)
{
    const qsizetype labelClose = labelEnd(at + 1, to);
    // The first test covers both a missing "]" (-1) and an empty label. The second keeps the look
    // at the next character inside the range.
    if (labelClose <= at + 1 || labelClose + 1 >= to || m_text[labelClose + 1] != u'(')
        return std::nullopt;
    const qsizetype targetFrom = labelClose + 2;
    for (qsizetype j = targetFrom; j < to; ++j) {
        const QChar c = m_text[j];
        if (c.isSpace() || c == u'(' || c == u'<')
            return std::nullopt;
        if (c == u')') {
            if (j == targetFrom)
                return std::nullopt;
            return LinkSpan { at + 1, labelClose, m_text.mid(targetFrom, j - targetFrom), j + 1 };
        }
    }
    return std::nullopt;
}

// Reads [from, to) in `style`. Each pass of the loop moves `i` forward by at least one character,
// and each nested call gets a range strictly inside this one.
void Parser::parseRange(qsizetype from, qsizetype to, const InlineStyle &style, int depth)
{
    QString literal;
    // Pending plain text has to go out before a span or code run is appended, or the runs would
    // leave their written order.
    const auto flush = [&] {
        append(literal, style);
        literal.clear();
    };
    const auto span = [&](qsizetype innerFrom, qsizetype innerTo, InlineStyle inner) {
        flush();
        parseRange(innerFrom, innerTo, inner, depth + 1);
    };
    // At the depth limit only links and emphasis stop being read; escapes and code spans need no
    // recursion and still work.
    const bool nest = depth < maximumDepth;
    qsizetype i = from;
    while (i < to) {
        const QChar c = m_text[i];
        const QChar next = i + 1 < to ? m_text[i + 1] : QChar();
        if (c == u'\\' && isAsciiPunctuation(next)) {
            literal += next;
            i += 2;
            continue;
        }
        if (c == u'`') {
            const qsizetype count = backtickRun(i, to);
            const qsizetype close = closingBackticks(i + count, to, count);
            if (close < 0) {
                literal += m_text.mid(i, count);
                i += count;
                continue;
            }
            flush();
            InlineStyle code = style;
            code.code = true;
            // The content goes in as written, with no escapes or markers read, but keeps the
            // surrounding style: code inside strong text is both.
            append(m_text.mid(i + count, close - i - count), code);
            i = close + count;
            continue;
        }
        if (c == u'[' && nest) {
            if (const std::optional<LinkSpan> link = linkAt(i, to)) {
                const QUrl target(link->target, QUrl::StrictMode);
                if (InlineMarkup::isOpenable(target)) {
                    InlineStyle linked = style;
                    linked.link = target;
                    span(link->labelFrom, link->labelTo, linked);
                } else {
                    // Any other scheme stays the text it was written as.
                    literal += m_text.mid(i, link->end - i);
                }
                i = link->end;
                continue;
            }
        }
        const bool doubled = next == c;
        if ((c == u'*' || c == u'_' || (c == u'~' && doubled)) && nest) {
            const qsizetype width = doubled ? 2 : 1;
            const QString delimiter(width, c);
            // A marker before a space opens nothing, so the asterisk in "2 * 3" stays text.
            const bool opens = i + width < to && !m_text[i + width].isSpace();
            const bool insideWord = c == u'_' && i > 0 && m_text[i - 1].isLetterOrNumber();
            const qsizetype close
                = opens && !insideWord ? closing(i + width, to, delimiter) : qsizetype(-1);
            if (close >= 0) {
                InlineStyle inner = style;
                if (c == u'~')
                    inner.strikethrough = true;
                else if (doubled)
                    inner.strong = true;
                else
                    inner.emphasis = true;
                span(i + width, close, inner);
                // For "**a**" the width is 2 and the close 3: the inside is [2, 3) and reading
                // resumes at 5.
                i = close + width;
                continue;
            }
            // Both characters of an unclosed pair become text at once, so the second is not tried
            // as a single marker.
            literal += delimiter;
            i += width;
            continue;
        }
        literal += c;
        ++i;
    }
    flush();
}

} // namespace

namespace InlineMarkup {

QList<InlineRun> parse(const QString &text)
{
    return Parser(text).runs();
}

QString html(const QList<InlineRun> &runs)
{
    // Keeps line breaks and repeated spaces, which HTML would otherwise collapse.
    QString out = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const InlineRun &run : runs) {
        // Escaping has to come before the tags are wrapped around the text, or they would be
        // escaped with it.
        QString piece = run.text.toHtmlEscaped();
        if (run.style.code)
            piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
        if (run.style.strikethrough)
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        if (run.style.emphasis)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.style.strong)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        // Checked again because a caller can pass runs that parse did not build.
        if (isOpenable(run.style.link)) {
            // Escaped for the attribute as well: an "&" in a query becomes "&amp;".
            const QString target = run.style.link.toString(QUrl::FullyEncoded).toHtmlEscaped();
            piece = QStringLiteral("<a href=\"") + target + QStringLiteral("\">") + piece
                + QStringLiteral("</a>");
        }
        out += piece;
    }
    return out + QStringLiteral("</span>");
}

bool isOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        && !url.host().isEmpty();
}

} // namespace InlineMarkup

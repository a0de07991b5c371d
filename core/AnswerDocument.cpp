/*
 * Classifies an answer line by line in a fixed order: fence, blank line, hash heading, bold
 * heading, bullet, numbered item, and otherwise paragraph text. Paragraph and fenced lines are
 * collected until something ends them, then become one block. The one-shot function parses from
 * the start, while Growing cuts its list back to the settled blocks and runs the same parser from
 * the line start remembered by its previous call.
 */
#include "AnswerDocument.h"

#include "Graphemes.h"

#include <QStringList>

#include <optional>

namespace {

// Tabs and space separators (the no-break space among them), never line breaks.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmed(QStringView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    return line.sliced(begin, end - begin).toString();
}

std::optional<QString> hashHeading(const QString &line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line[hashes] == u'#')
        ++hashes;
    // The input is already trimmed, so a space after the hashes means heading text follows.
    // "#tag", a lone "#" and seven hashes stay ordinary text.
    if (hashes < 1 || hashes > 6 || hashes >= line.size() || line[hashes] != u' ')
        return std::nullopt;
    return trimmed(QStringView(line).sliced(hashes));
}

std::optional<QString> boldHeading(const QString &line)
{
    const auto marker = QStringLiteral("**");
    if (!line.startsWith(marker) || !line.endsWith(marker))
        return std::nullopt;
    // The count includes the four asterisks, so the heading itself may have 1 to 80 characters:
    // "**Hi**" counts 6, while "****" counts 4 and is refused.
    const qsizetype length = Graphemes::count(line);
    if (length < 5 || length > 84)
        return std::nullopt;
    const QString inner = Graphemes::sliced(line, 2, 2);
    // "**a** and **b**" also starts and ends with the marker but is a sentence with two bold
    // parts, not a heading.
    if (inner.contains(marker))
        return std::nullopt;
    return inner;
}

std::optional<QString> bullet(const QString &line)
{
    // The space belongs to the marker, so "-5" is no bullet. Each marker is two characters long,
    // which is what gets cut off.
    for (const auto marker : { u"- ", u"* ", u"\u2022 ", u"\u2013 " }) {
        if (line.startsWith(QStringView(marker)))
            return Graphemes::sliced(line, 2);
    }
    return std::nullopt;
}

std::optional<AnswerBlock> numberedItem(const QString &line)
{
    // `end` counts UTF-16 units and `numbers` counts code points, because a digit stored as a
    // surrogate pair takes two units. For "12) Next" both are 2, giving number "12" and text
    // "Next"; "2024. " has four digits and is refused.
    qsizetype end = 0;
    int numbers = 0;
    while (end < line.size()) {
        const bool pair = line[end].isHighSurrogate() && end + 1 < line.size()
            && line[end + 1].isLowSurrogate();
        const char32_t code
            = pair ? QChar::surrogateToUcs4(line[end], line[end + 1]) : line[end].unicode();
        if (!QChar::isNumber(code))
            break;
        end += pair ? 2 : 1;
        ++numbers;
    }
    if (numbers < 1 || numbers > 3)
        return std::nullopt;
    const QStringView rest = QStringView(line).sliced(end);
    if (!rest.startsWith(u". ") && !rest.startsWith(u") "))
        return std::nullopt;
    return AnswerBlock::numberedItem(line.first(end), Graphemes::sliced(rest.toString(), 2));
}

// The blocks of the lines of `text` from `from`, a line start with no block
// open, appended to `result`; `resume` and `settled` come back as the last
// line start with no block open and the count of blocks before it.
void parseLines(QStringView text, qsizetype from, QList<AnswerBlock> &result, qsizetype &resume,
                qsizetype &settled)
{
    QStringList paragraph;
    QStringList code;
    bool inFence = false;

    const auto flushParagraph = [&] {
        if (paragraph.isEmpty())
            return;
        result.append(AnswerBlock(AnswerBlock::Kind::paragraph, paragraph.join(u' ')));
        paragraph.clear();
    };

    resume = from;
    settled = result.size();
    qsizetype start = from;
    // The bound is inclusive so that a final line break lets the position after it become the
    // resume point. "Hi\n\n" ends with resume 4 and settled 1. Without a final break, `start`
    // passes the size and the last line stays unsettled, since it may still grow.
    while (start <= text.size()) {
        if (!inFence && paragraph.isEmpty() && start > resume) {
            resume = start;
            settled = result.size();
        }
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        // A line break written as CR LF ends the line as LF alone does.
        QStringView lineView = text.sliced(start, end - start);
        // Only a line that has its LF loses the CR; at the end of the text the CR is kept, as no
        // LF has followed it.
        if (end < text.size() && lineView.endsWith(u'\r'))
            lineView.chop(1);
        start = end + 1;
        const QString line = lineView.toString();
        const QString trimmedLine = trimmed(line);
        // Tested first because a fence both opens and closes here, whatever else is collected.
        // Text after the backticks, such as a language name, is dropped. A closed fence yields a
        // block even when it has no lines.
        if (trimmedLine.startsWith(QStringLiteral("```"))) {
            flushParagraph();
            if (inFence) {
                result.append(AnswerBlock(AnswerBlock::Kind::code, code.join(u'\n')));
                code.clear();
            }
            inFence = !inFence;
            continue;
        }
        // Comes before the other tests so that blank lines and markers inside code stay code; the
        // untrimmed line keeps its indentation.
        if (inFence) {
            code.append(line);
            continue;
        }
        if (trimmedLine.isEmpty()) {
            flushParagraph();
            continue;
        }
        if (auto heading = hashHeading(trimmedLine)) {
            flushParagraph();
            result.append(AnswerBlock(AnswerBlock::Kind::heading, *heading));
            continue;
        }
        if (auto heading = boldHeading(trimmedLine)) {
            flushParagraph();
            result.append(AnswerBlock(AnswerBlock::Kind::heading, *heading));
            continue;
        }
        if (auto item = bullet(trimmedLine)) {
            flushParagraph();
            result.append(AnswerBlock(AnswerBlock::Kind::bullet, *item));
            continue;
        }
        if (auto item = numberedItem(trimmedLine)) {
            flushParagraph();
            result.append(*item);
            continue;
        }
        paragraph.append(trimmedLine);
    }

    flushParagraph();
    // Unlike a closed fence, an open one without lines yet adds no block.
    if (inFence && !code.isEmpty())
        result.append(AnswerBlock(AnswerBlock::Kind::code, code.join(u'\n')));
}

} // namespace

QList<AnswerBlock> AnswerDocument::blocks(const QString &text)
{
    QList<AnswerBlock> result;
    qsizetype resume = 0;
    qsizetype settled = 0;
    parseLines(text, 0, result, resume, settled);
    return result;
}

QList<AnswerBlock> AnswerDocument::Growing::blocks(const QString &text)
{
    // m_resume never exceeds the size of m_text, so only the new text needs a length check. On
    // first use it is 0 and the comparison holds trivially.
    const bool grown = text.size() >= m_resume
        && QStringView(text).first(m_resume) == QStringView(m_text).first(m_resume);
    const qsizetype from = grown ? m_resume : 0;
    // Saved before the parse overwrites m_settled. After "Hi\n\n", the text "Hi\n\nYo" keeps 1
    // block and parses only "Yo".
    m_kept = grown ? m_settled : 0;
    m_blocks.erase(m_blocks.begin() + m_kept, m_blocks.end());
    parseLines(text, from, m_blocks, m_resume, m_settled);
    m_text = text;
    return m_blocks;
}

#include "overlay/answer/GrowingLines.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

bool GrowingLines::takes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t point = text[i].unicode();
        if (QChar::isSurrogate(point)) {
            // A character beyond the first plane: its two halves read as
            // left to right alone, whatever the character reads as; a half
            // without the other, cut between two deltas, is not read at all.
            if (!QChar::isHighSurrogate(point) || i + 1 == text.size()
                || !text[i + 1].isLowSurrogate())
                return false;
            point = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // Characters of no direction of their own take the paragraph's,
        // which is left to right as long as nothing here reads the other way.
        switch (QChar::direction(point)) {
        case QChar::DirL:
        case QChar::DirEN:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirCS:
        case QChar::DirNSM:
        case QChar::DirBN:
        case QChar::DirWS:
        case QChar::DirON:
        case QChar::DirS:
            if (point == QChar::LineSeparator)
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

void GrowingLines::start(const QString &text, const QList<QTextLayout::FormatRange> &formats,
                         const QFont &font, const QTextOption &option, int width, int lineGap)
{
    clear();
    m_text = text;
    m_formats = formats;
    m_font = font;
    m_option = option;
    m_option.setTextDirection(Qt::LeftToRight);
    m_width = width;
    m_lineGap = lineGap;
    layOutEnd();
}

void GrowingLines::append(const QString &text, const QTextCharFormat &format)
{
    if (text.isEmpty())
        return;
    const auto from = static_cast<int>(m_text.size());
    m_text.append(text);
    if (!m_formats.isEmpty() && m_formats.back().format == format
        && m_formats.back().start + m_formats.back().length == from)
        m_formats.back().length += static_cast<int>(text.size());
    else
        m_formats.append({ from, static_cast<int>(text.size()), format });
    // The lines above the end's last stay as they are; that line is laid
    // out again with what follows it.
    Laid &end = m_laid.back();
    if (end.lines > 1) {
        const QTextLine line = end.layout->lineAt(end.lines - 1);
        m_endStart += line.textStart();
        m_endTop = static_cast<int>(line.y());
        end.lines -= 1;
    } else {
        m_laid.pop_back();
    }
    layOutEnd();
}

void GrowingLines::clear()
{
    m_laid.clear();
    m_text.clear();
    m_formats.clear();
    m_endStart = 0;
    m_endTop = 0;
    m_height = 0;
    m_fits = true;
}

void GrowingLines::layOutEnd()
{
    auto layout = std::make_unique<QTextLayout>(m_text.sliced(m_endStart), m_font);
    layout->setTextOption(m_option);
    layout->setCacheEnabled(true);
    QList<QTextLayout::FormatRange> formats;
    for (const QTextLayout::FormatRange &range : m_formats) {
        const auto end = range.start + range.length;
        // Plain text takes the layout's own font, whose glyphs it keeps
        // from one layout to the next; a format, even an empty one, is
        // resolved to a font of its own each time.
        if (end <= m_endStart || range.format.isEmpty())
            continue;
        const auto start = std::max<qsizetype>(range.start, m_endStart);
        formats.append(
            { static_cast<int>(start - m_endStart), static_cast<int>(end - start), range.format });
    }
    layout->setFormats(formats);
    // As the document lays out a block: leading included, each line as
    // tall as its ink rounded up, then the gap.
    int top = m_endTop;
    int bottom = m_endTop;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(m_width);
        if (line.naturalTextWidth() > m_width)
            m_fits = false;
        line.setPosition(QPointF(0, top));
        bottom = std::max(bottom, top + static_cast<int>(line.height()) + m_lineGap);
        top += qCeil(line.ascent() + line.descent() + line.leading()) + m_lineGap;
    }
    layout->endLayout();
    m_height = std::max(top, bottom);
    const int lines = layout->lineCount();
    m_laid.push_back({ std::move(layout), lines });
}

int GrowingLines::lastLineTop() const
{
    if (m_laid.empty())
        return 0;
    const Laid &end = m_laid.back();
    return end.lines > 0 ? static_cast<int>(end.layout->lineAt(end.lines - 1).y()) : m_endTop;
}

void GrowingLines::draw(QPainter &painter, const QRectF &clip) const
{
    for (const Laid &laid : m_laid) {
        for (int i = 0; i < laid.lines; ++i) {
            const QTextLine line = laid.layout->lineAt(i);
            if (line.y() > clip.bottom() || line.y() + line.height() + m_lineGap < clip.top())
                continue;
            line.draw(&painter, QPointF());
        }
    }
}

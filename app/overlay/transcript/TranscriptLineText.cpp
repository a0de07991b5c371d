/*
 * Measures and paints a label's text from one kept layout. Both paths first ask for the shape at
 * their content width, and it is rebuilt only when width, text, font or alignment has changed.
 */
#include "overlay/transcript/TranscriptLineText.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTextLine>
#include <QtMath>

#include <algorithm>

namespace {

// The direction of the first letter that has one, as a text document takes
// it; the application's without one.
Qt::LayoutDirection readingDirection(const QString &text)
{
    // Digits, spaces and punctuation decide nothing: "12 مرحبا" reads right to left.
    for (const QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return QGuiApplication::layoutDirection();
}

} // namespace

TranscriptLineText::TranscriptLineText(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Keeps the shaped glyphs after the layout ends, so repeated paints can reuse them.
    m_shaped.setCacheEnabled(true);
}

void TranscriptLineText::shape(int width) const
{
    // The width starts at -1, which no measure passes, so the first one shapes even empty text.
    if (width == m_width && text() == m_text && font() == m_font && alignment() == m_alignment)
        return;
    m_text = text();
    m_font = font();
    m_alignment = alignment();
    m_width = width;
    QTextOption option(m_alignment);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(readingDirection(m_text));
    m_shaped.setText(m_text);
    m_shaped.setFont(m_font);
    m_shaped.setTextOption(option);
    m_shaped.beginLayout();
    qreal y = 0;
    // Each line starts where the one above ends: three of height 18 sit at 0, 18 and 36, for a
    // total of 54.
    for (QTextLine line = m_shaped.createLine(); line.isValid(); line = m_shaped.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_shaped.endLayout();
    m_shapedHeight = y;
}

int TranscriptLineText::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    shape(std::max(0, width - margins.left() - margins.right()));
    // Rounded up so a fractional height does not cut the last line.
    return qCeil(m_shapedHeight) + margins.top() + margins.bottom();
}

void TranscriptLineText::paintEvent(QPaintEvent *event)
{
    if (hasSelectedText() || hasFocus()) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect area = contentsRect();
    shape(area.width());
    QPainter painter(this);
    painter.setClipRect(area);
    // Read at each paint, so a new colour needs no reshaping.
    painter.setPen(palette().color(foregroundRole()));
    m_shaped.draw(&painter, area.topLeft());
}

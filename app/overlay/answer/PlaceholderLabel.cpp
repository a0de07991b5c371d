/*
 * Draws the label's text once into a pixmap and repaints from that copy. Changes to font, palette,
 * style, enabled state, direction or size drop the copy, and the next paint renders it anew.
 */
#include "overlay/answer/PlaceholderLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

PlaceholderLabel::PlaceholderLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void PlaceholderLabel::paintEvent(QPaintEvent *)
{
    // Text and alignment are compared here because changing them sends none of the events that
    // changeEvent handles.
    if (m_drawn.isNull() || m_drawnText != text() || m_drawnAlignment != alignment()) {
        m_drawn = drawn();
        m_drawnText = text();
        m_drawnAlignment = alignment();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_drawn);
}

QPixmap PlaceholderLabel::drawn() const
{
    const qreal ratio = devicePixelRatioF();
    // Allocated in device pixels: 100 by 20 at a ratio of 1.5 takes 150 by 30, and the ratio set
    // below makes it draw at 100 by 20 again.
    QPixmap pixmap(size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font());
    painter.setLayoutDirection(layoutDirection());
    // What a plain-text label without a frame, margin or indent draws: its
    // text aligned by the direction the text reads in.
    QStyleOption option;
    option.initFrom(this);
    // Taken from the text, not the widget, so Arabic text aligns from the right even in a
    // left-to-right layout.
    const bool rightToLeft = text().isRightToLeft();
    const int flags
        = int(QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, alignment()))
        | (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, contentsRect(), flags, option.palette, isEnabled(), text(),
                          foregroundRole());
    return pixmap;
}

void PlaceholderLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        m_drawn = QPixmap();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

void PlaceholderLabel::resizeEvent(QResizeEvent *event)
{
    m_drawn = QPixmap();
    QLabel::resizeEvent(event);
}

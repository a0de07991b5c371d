/*
 * Draws a checkable button as a rounded, outlined segment whose fill, weight and text colour
 * follow the checked state. Colours come from the theme at each paint, and the keyboard focus ring
 * goes on last, over the finished segment.
 */
#include "SegmentButton.h"

#include "kit/FocusRing.h"
#include "kit/Theme.h"

#include <QPainter>

SegmentButton::SegmentButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SegmentButton::sizeHint() const
{
    return { fontMetrics().horizontalAdvance(text()) + 24, height };
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so fill, outline and label all fade together.
    if (!isEnabled())
        painter.setOpacity(0.45);
    // The inset keeps the outline inside the widget and leaves a margin at the edge for the focus
    // ring. The ring's radius is larger by the same 1.5, which keeps the two curves parallel.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor outline = theme.border;
    outline.setAlphaF(0.6);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(isChecked() ? theme.raised : QColor(Qt::transparent));
    painter.drawRoundedRect(box, radius, radius);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
    painter.setFont(f);
    painter.setPen(isChecked() ? theme.accent : theme.secondary);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), radius + 1.5, theme.accent);
}

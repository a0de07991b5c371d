/*
 * Draws a key cap that sizes itself to its label and shows a press by a brighter fill. It never
 * takes the keyboard focus by Tab or click, so pressing it leaves the focus where it was.
 */
#include "guide/instructions/KeyCap.h"

#include <QPainter>
#include <QPainterPath>

KeyCap::KeyCap(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setLayoutDirection(Qt::LeftToRight);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QFont font = this->font();
    font.setPixelSize(19);
    font.setWeight(QFont::Medium);
    setFont(font);
}

QSize KeyCap::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // A label 20 px wide gives a cap 50 px wide; the height grows past 40 only for a taller font.
    return { metrics.horizontalAdvance(text()) + 2 * inset,
             std::max(minimumHeight, metrics.height()) };
}

void KeyCap::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in, the 1 px outline falls on whole pixels and stays inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QColor fill(Qt::white);
    fill.setAlphaF(isDown() ? 0.2 : 0.12);
    painter.fillPath(shape, fill);
    QColor outline(Qt::white);
    outline.setAlphaF(0.08);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

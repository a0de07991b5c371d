/*
 * Paints the check box by hand in place of the style's drawing, while QCheckBox keeps the state,
 * the toggling and the signals.
 */
#include "guide/setup/ConsentBox.h"

#include "kit/FocusRing.h"
#include "kit/HexColor.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double radius = 5;

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

} // namespace

ConsentBox::ConsentBox(QWidget *parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize ConsentBox::sizeHint() const
{
    return { side + 2 * margin, side + 2 * margin };
}

bool ConsentBox::hitButton(const QPoint &position) const
{
    // The whole widget takes the click, margin included, since the style's own hit area follows an
    // indicator that is not drawn here.
    return rect().contains(position);
}

void ConsentBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    // The inset of 0.75 is half the 1.5 outline, so the stroke's outer edge falls on the square of
    // 18: at the hinted size of 24 the box runs from 3.75 to 20.25.
    const QRectF box(margin + 0.75, margin + 0.75, side - 1.5, side - 1.5);
    if (isChecked()) {
        QPainterPath shape;
        shape.addRoundedRect(box, radius, radius);
        painter.fillPath(shape, colorFromHex(0x4D85EA));
        QPainterPath tick;
        tick.moveTo(box.left() + 4, box.center().y() + 0.5);
        tick.lineTo(box.left() + 7.5, box.bottom() - 4.5);
        tick.lineTo(box.right() - 3.5, box.top() + 4.5);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(white(0.6), 1.5));
        painter.setBrush(white(0.06));
        painter.drawRoundedRect(box, radius, radius);
    }
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), radius + margin, colorFromHex(0x91BCFA));
}

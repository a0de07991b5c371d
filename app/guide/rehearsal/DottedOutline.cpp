/*
 * Draws a ring of dots by stroking a rounded rectangle with a dashed pen, whose round caps turn
 * very short dashes into dots.
 */
#include "guide/rehearsal/DottedOutline.h"

#include <QPainter>
#include <QPainterPath>

DottedOutline::DottedOutline(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guide.outline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DottedOutline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor dot(Qt::white);
    dot.setAlphaF(0.26);
    QPen pen(dot, 3, Qt::CustomDashLine, Qt::RoundCap);
    // Dash lengths are in pen widths.
    pen.setDashPattern({ 0.1 / 3, 8.0 / 3 });
    painter.setPen(pen);
    QPainterPath shape;
    // The inset is half the pen's width, so the dots are not cut off at the widget's edges.
    shape.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 27, 27);
    painter.drawPath(shape);
}

/*
 * Builds the symbol once in design units and maps it onto the largest centred square of a given
 * rect.
 */
#include "TesraSymbolShape.h"

#include <QTransform>

#include <algorithm>

namespace TesraSymbolShape {

QPainterPath designPath()
{
    QPainterPath p;
    // Where hook and disc overlap, the two cancel into a hole. The bar's end, from x 115 to the
    // disc's edge, is covered once and stays filled.
    p.setFillRule(Qt::OddEvenFill);
    p.addEllipse(QRectF(100, 100, 800, 800));

    // The hook, clockwise from the middle of its head's top edge.
    p.moveTo(500, 200);
    p.lineTo(600, 200);
    p.cubicTo(628, 200, 650, 222, 650, 250);
    p.cubicTo(650, 278, 628, 300, 600, 300);
    p.lineTo(560, 300);
    p.lineTo(560, 600);
    p.cubicTo(560, 700, 490, 760, 390, 760);
    p.lineTo(140, 760);
    p.cubicTo(126, 760, 115, 749, 115, 735);
    p.lineTo(115, 685);
    p.cubicTo(115, 671, 126, 660, 140, 660);
    p.lineTo(390, 660);
    p.cubicTo(435, 660, 460, 630, 460, 590);
    p.lineTo(460, 300);
    p.lineTo(400, 300);
    p.cubicTo(372, 300, 350, 278, 350, 250);
    p.cubicTo(350, 222, 372, 200, 400, 200);
    p.closeSubpath();
    return p;
}

QPainterPath path(const QRectF &rect)
{
    const double side = std::min(rect.width(), rect.height());
    QTransform transform;
    // Applied to points in reverse: for an 80 by 40 rect at the origin, 900, 900 becomes 800, 800,
    // then 40, 40, then 60, 40.
    transform.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    transform.scale(side / 800, side / 800);
    transform.translate(-100, -100);
    return transform.map(designPath());
}

} // namespace TesraSymbolShape

/*
 * Holds the outlines as path functions on the design grid and strokes them at a constant width.
 * designPath picks the function for a name, path scales its result into a rectangle, and paint
 * draws that with a round pen and no fill. The shapes therefore have to read as lines alone, and
 * subpaths may stay open.
 */
#include "UntitledIcon.h"

#include "OutlinePath.h"

#include <QPainter>
#include <QPen>

namespace UntitledIcon {

namespace {

QPainterPath photo()
{
    QPainterPath p;
    // The frame spans 3 to 21 both ways, leaving 3 units of the grid free on each side.
    OutlinePath::addSmoothRect(p, QRectF(QPointF(3, 3), QPointF(21, 21)), 4.8);
    OutlinePath::addCircle(p, { 8.5, 8.5 }, 2);
    // The mountain leaves the bottom edge near the lower-left corner, rounds
    // over its peak and falls to the right edge.
    p.moveTo(6.4, 19.6);
    p.lineTo(14.2, 11.3);
    // The peak is symmetrical about x = 16. The curve's highest point is at y = (2 * 11.3 + 6 *
    // 10.2) / 8, about 10.5, and not at its control points' 10.2.
    p.cubicTo(15.1, 10.2, 16.9, 10.2, 17.8, 11.3);
    p.lineTo(21, 15);
    return p;
}

// The almond of the eye, as four curves from the left tip around the top.
QPainterPath eye()
{
    QPainterPath p;
    // Mirrored about x = 12 and y = 12: the tips are at 2.2 and 21.8, the lids at 5 and 19.
    p.moveTo(2.2, 12);
    p.cubicTo(4.5, 7.6, 8, 5, 12, 5);
    p.cubicTo(16, 5, 19.5, 7.6, 21.8, 12);
    p.cubicTo(19.5, 16.4, 16, 19, 12, 19);
    p.cubicTo(8, 19, 4.5, 16.4, 2.2, 12);
    p.closeSubpath();
    OutlinePath::addCircle(p, { 12, 12 }, 3);
    return p;
}

// The eye's almond and pupil, left open where the slash crosses them.
QPainterPath eyeOff()
{
    QPainterPath p;
    p.moveTo(10.74, 5.09);
    p.cubicTo(11.16, 5.03, 11.58, 5, 12, 5);
    p.cubicTo(16, 5, 19.5, 7.6, 21.8, 12);
    p.cubicTo(21.4, 12.85, 20.85, 13.72, 20.22, 14.58);
    p.moveTo(6.72, 6.72);
    p.cubicTo(4.8, 8.05, 3.3, 9.85, 2.2, 12);
    p.cubicTo(4.5, 16.4, 8, 19, 12, 19);
    p.cubicTo(14, 19, 15.8, 18.35, 17.29, 17.28);
    // Two quarter arcs of the radius 3 circle around (12, 12), by way of its left and bottom. Both
    // ends lie on the slash, and the upper right half stays open.
    p.moveTo(9.88, 9.88);
    p.cubicTo(8.71, 11.05, 8.71, 12.95, 9.88, 14.12);
    p.cubicTo(11.05, 15.29, 12.95, 15.29, 14.12, 14.12);
    p.moveTo(3, 3);
    p.lineTo(21, 21);
    return p;
}

QPainterPath grid()
{
    QPainterPath p;
    // Squares 7 wide starting at 3 and 14 cover 3 to 10 and 14 to 21, with a gap of 4 between
    // them.
    for (const QPointF corner : { QPointF(3, 3), QPointF(14, 3), QPointF(14, 14), QPointF(3, 14) })
        OutlinePath::addSmoothRect(p, QRectF(corner, QSizeF(7, 7)), 1.6);
    return p;
}

QPainterPath audio()
{
    QPainterPath p;
    // Five upright strokes 4.5 apart, each centred on y = 12, with the tallest in the middle.
    const struct {
        double x, top, bottom;
    } bars[] = { { 3, 10, 14 }, { 7.5, 6, 18 }, { 12, 3, 21 }, { 16.5, 6, 18 }, { 21, 10, 14 } };
    for (const auto &bar : bars) {
        p.moveTo(bar.x, bar.top);
        p.lineTo(bar.x, bar.bottom);
    }
    return p;
}

// A written character on the left, a capital A on the right.
QPainterPath language()
{
    QPainterPath p;
    p.moveTo(2, 5);
    p.lineTo(14, 5);
    p.moveTo(8, 5);
    p.lineTo(8, 3);
    p.moveTo(11.5, 5);
    p.cubicTo(10.9, 8, 9.9, 10.8, 8.17, 12.88);
    // The strokes of the character meet at (8.17, 12.88). Moving one means moving that point in
    // all of them.
    p.moveTo(8.17, 12.88);
    p.cubicTo(6.9, 11.8, 5.8, 10.5, 5, 9);
    p.moveTo(8.17, 12.88);
    p.cubicTo(6.4, 15, 4.4, 16.8, 2, 18);
    p.moveTo(10, 14);
    p.cubicTo(9.3, 13.7, 8.7, 13.3, 8.17, 12.88);
    p.moveTo(11, 21);
    p.lineTo(15.6, 10.9);
    p.cubicTo(15.95, 10.1, 17.05, 10.1, 17.4, 10.9);
    p.lineTo(22, 21);
    // The crossbar ends close to the legs: at y = 17 the left one is at x of about 12.8.
    p.moveTo(12.91, 17);
    p.lineTo(20.09, 17);
    return p;
}

QPainterPath monitor()
{
    QPainterPath p;
    OutlinePath::addSmoothRect(p, QRectF(QPointF(2, 3), QPointF(22, 17)), 4.8);
    p.moveTo(12, 17);
    p.lineTo(12, 21);
    p.moveTo(8, 21);
    p.lineTo(16, 21);
    return p;
}

QPainterPath check()
{
    QPainterPath p;
    // One continuous stroke, so the corner at (9, 17) gets the pen's round join.
    p.moveTo(20, 6);
    p.lineTo(9, 17);
    p.lineTo(4, 12);
    return p;
}

} // namespace

QPainterPath designPath(UntitledIconName name)
{
    switch (name) {
    case UntitledIconName::photo:
        return photo();
    case UntitledIconName::eye:
        return eye();
    case UntitledIconName::eyeOff:
        return eyeOff();
    case UntitledIconName::grid:
        return grid();
    case UntitledIconName::audio:
        return audio();
    case UntitledIconName::language:
        return language();
    case UntitledIconName::monitor:
        return monitor();
    case UntitledIconName::check:
        return check();
    }
    // Reached by a value outside the enumeration, which gives an empty path.
    return {};
}

QPainterPath path(UntitledIconName name, const QRectF &rect)
{
    return OutlinePath::fitted(designPath(name), 24, rect);
}

void paint(QPainter &painter, UntitledIconName name, const QRectF &rect, const QColor &color)
{
    // The caller's pen, brush and render hints come back with restore().
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The path is scaled and the painter is not. In a 48 x 48 box the outline doubles while the
    // stroke stays 1.8.
    painter.drawPath(path(name, rect));
    painter.restore();
}

} // namespace UntitledIcon

/*
 * Appends closed shapes to a caller's path in design units, which fitted() then scales and centres
 * in the target rectangle. Both shapes run clockwise on screen, so with a winding fill one inside
 * the other cuts no hole.
 */
#include "OutlinePath.h"

#include <QTransform>

#include <algorithm>

namespace OutlinePath {

namespace {

// One corner from `corner - size * in` to `corner + size * out`, in three
// cubics symmetric about the corner's diagonal. Local (x, y) run along the
// incoming and outgoing directions.
void addCorner(QPainterPath &path, QPointF corner, QPointF in, QPointF out, double size)
{
    // For corner (100, 0), size 10, in (1, 0) and out (0, 1), at(-1, 0) is (90, 0) and at(0, 1) is
    // (100, 10).
    const auto at = [&](double x, double y) { return corner + in * (x * size) + out * (y * size); };
    // A cubic starts at the path's current point, so the caller must already have drawn to at(-1,
    // 0).
    path.cubicTo(at(-0.75, 0), at(-0.6, 0.005), at(-0.45, 0.03));
    path.cubicTo(at(-0.2, 0.08), at(-0.08, 0.2), at(-0.03, 0.45));
    path.cubicTo(at(-0.005, 0.6), at(0, 0.75), at(0, 1));
}

} // namespace

void addSmoothRect(QPainterPath &path, const QRectF &rect, double corner)
{
    const double left = rect.left();
    const double top = rect.top();
    const double right = rect.right();
    const double bottom = rect.bottom();
    // The corner must not exceed half the shorter side. With side 20 and corner 12 the top edge
    // would run backwards, from 12 to 8.
    path.moveTo(left + corner, top);
    path.lineTo(right - corner, top);
    addCorner(path, { right, top }, { 1, 0 }, { 0, 1 }, corner);
    path.lineTo(right, bottom - corner);
    addCorner(path, { right, bottom }, { 0, 1 }, { -1, 0 }, corner);
    path.lineTo(left + corner, bottom);
    addCorner(path, { left, bottom }, { -1, 0 }, { 0, -1 }, corner);
    path.lineTo(left, top + corner);
    addCorner(path, { left, top }, { 0, -1 }, { 1, 0 }, corner);
    path.closeSubpath();
}

void addCircle(QPainterPath &path, QPointF centre, double radius)
{
    // The control distance that makes four cubics a close circle.
    const double k = 0.5522847498 * radius;
    const double x = centre.x();
    const double y = centre.y();
    // Starts at the rightmost point; each cubic covers a quarter turn and ends where the next
    // begins.
    path.moveTo(x + radius, y);
    path.cubicTo(x + radius, y + k, x + k, y + radius, x, y + radius);
    path.cubicTo(x - k, y + radius, x - radius, y + k, x - radius, y);
    path.cubicTo(x - radius, y - k, x - k, y - radius, x, y - radius);
    path.cubicTo(x + k, y - radius, x + radius, y - k, x + radius, y);
    path.closeSubpath();
}

QPainterPath fitted(const QPainterPath &design, double grid, const QRectF &rect)
{
    const double side = std::min(rect.width(), rect.height());
    QTransform transform;
    // QTransform applies the later call first: points are scaled, then moved. With grid 24 and a
    // 40 x 20 rectangle at the origin, side is 20 and the shift is (10, 0), so (24, 24) lands on
    // (30, 20). The grid must not be zero.
    transform.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    transform.scale(side / grid, side / grid);
    return transform.map(design);
}

} // namespace OutlinePath

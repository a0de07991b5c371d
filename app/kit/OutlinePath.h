#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

// Small builders for outlines drawn from moves, lines and cubic curves.
namespace OutlinePath {

// A closed rectangle whose corners of size `corner` each turn with three
// cubic curves (a smooth, continuous-curvature corner rather than an arc),
// clockwise from the top edge.
void addSmoothRect(QPainterPath &path, const QRectF &rect, double corner);

// A closed circle of four cubic curves.
void addCircle(QPainterPath &path, QPointF centre, double radius);

// Maps a path drawn on a square design grid of side `grid` into the square of
// side s (the smaller side of `rect`) centred in `rect`.
QPainterPath fitted(const QPainterPath &design, double grid, const QRectF &rect);

} // namespace OutlinePath

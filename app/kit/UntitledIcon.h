#pragma once

#include "UntitledIconName.h"

#include <QPainterPath>
#include <QRectF>

class QPainter;
class QColor;

// The kit's own stroked outlines, designed on a 24-unit grid (x right,
// y down), made of moves, lines and cubic curves only.
namespace UntitledIcon {

// The outline in design units.
QPainterPath designPath(UntitledIconName name);

// The outline fitted into `rect`: scaled by s / 24, s the smaller side, and
// centred, so it keeps its proportions in a rectangle of any shape.
QPainterPath path(UntitledIconName name, const QRectF &rect);

// The stroke every outline is drawn with, in device-independent pixels
// whatever the scale: 1.8 wide, round caps and joins.
inline constexpr double strokeWidth = 1.8;

void paint(QPainter &painter, UntitledIconName name, const QRectF &rect, const QColor &color);

} // namespace UntitledIcon

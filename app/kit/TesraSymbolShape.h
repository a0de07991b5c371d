#pragma once

#include <QPainterPath>
#include <QRectF>

// The brand symbol: a disc (centre 500, 500, radius 400 on a 1000-unit
// design square, y down) and, over it, a hook: a stem in the middle of the
// disc under a wider head, bending at the bottom into a bar that runs out past
// the disc's left edge. Filled even-odd, so the hook is cut out of the disc.
namespace TesraSymbolShape {

// Both subpaths in design units.
QPainterPath designPath();

// Fitted so that the disc exactly fills the largest square centred in
// `rect`: moved by (-100, -100), scaled by s / 800 (s the smaller side),
// then placed on that square. The bar's end stays inside the square but
// outside the disc.
QPainterPath path(const QRectF &rect);

} // namespace TesraSymbolShape

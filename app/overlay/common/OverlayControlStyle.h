#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The look of the panel's square icon buttons: a 34 × 34 target at least,
// with a faint rounded fill under the pointer and a stronger one while
// pressed.
namespace OverlayControlStyle {

inline constexpr int minimumSide = 34;
inline constexpr double cornerRadius = 10;
inline constexpr int labelPointSize = 16;

// Opacity of the fill behind the label; pressing wins over hovering.
double fillOpacity(bool pressed, bool hovered);

// Draws the fill in `text` at the opacity above.
void paintFill(QPainter &painter, const QRectF &rect, const QColor &text, bool pressed,
               bool hovered);

} // namespace OverlayControlStyle

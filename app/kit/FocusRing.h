#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

// The ring a self-drawn control paints around itself while it holds the
// keyboard focus, so a person moving with Tab sees where they are. Stock
// controls draw their own through the style.
namespace FocusRing {

inline constexpr double width = 2;

// Whether `widget` shows its ring now: it holds the focus of its window, and
// the keyboard brought the focus there.
bool shown(const QWidget &widget);
// The ring inside `shape` (the control's outline, with its corner radius),
// in `colour`. Pick a colour that stands out against both the control's fill
// and what lies around it.
void paint(QPainter &painter, const QRectF &shape, double radius, const QColor &colour);

} // namespace FocusRing

#pragma once

#include <QPoint>
#include <QString>

#include <optional>

// Where windows stand in the X display's stacking order, as a person sees
// them: by the top-level windows that hold them (a managed window's frame,
// an unmanaged window itself). Windows are given as xdotool names them.
namespace x11_stacking {

// Whether `upper` is stacked above `lower`; nothing when either is gone.
std::optional<bool> above(const QString &upper, const QString &lower);

// Whether `window` is the topmost window shown at `point` of the screen.
bool shownAt(const QString &window, QPoint point);

} // namespace x11_stacking

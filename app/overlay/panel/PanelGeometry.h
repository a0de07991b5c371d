#pragma once

#include "ScreenRect.h"

#include <QRect>
#include <QString>

#include <optional>

// The one place where Qt's y-down window geometry meets the layout rules'
// y-up rectangles. Mirroring about y = 0 keeps every relation between
// rectangles, which is all the rules look at.
namespace PanelGeometry {

ScreenRect toLayout(const QRect &rect);
QRect fromLayout(const ScreenRect &rect);

// A saved frame as "x,y,w,h" in Qt's coordinates, and back. Text that is not
// four whole numbers with a size of at least zero gives nothing.
QString toText(const QRect &frame);
std::optional<QRect> fromText(const QString &text);

} // namespace PanelGeometry

#pragma once

#include <QColor>

// The few colours of the shared palette that the panel draws with, dark and
// light. To be replaced by the interface kit's Theme once it exists.
namespace OverlayPalette {

inline QColor text(bool light)
{
    return QColor::fromRgb(light ? 0x17191E : 0xF4F5F7);
}

inline QColor accent(bool light)
{
    return QColor::fromRgb(light ? 0x245AB6 : 0x8BB7FF);
}

} // namespace OverlayPalette

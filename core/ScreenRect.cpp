/*
 * Overlap and containment tests for screen rectangles, computed from their edges.
 */
#include "ScreenRect.h"

#include <algorithm>

std::optional<ScreenRect> ScreenRect::intersected(const ScreenRect &other) const
{
    const double left = std::max(minX(), other.minX());
    const double right = std::min(maxX(), other.maxX());
    const double bottom = std::max(minY(), other.minY());
    const double top = std::min(maxY(), other.maxY());
    // Equal edges pass: spans 0 to 100 and 100 to 200 meet in a width of 0.
    if (!(left <= right && bottom <= top))
        return std::nullopt;
    return ScreenRect { left, bottom, right - left, top - bottom };
}

bool ScreenRect::contains(ScreenPoint point) const
{
    return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

bool ScreenRect::contains(const ScreenRect &other) const
{
    // Maximum edges may coincide here, unlike for a point, so a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY()
        && other.maxY() <= maxY();
}

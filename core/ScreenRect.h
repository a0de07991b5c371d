#pragma once

#include <optional>

struct ScreenPoint {
    double x = 0;
    double y = 0;

    bool operator==(const ScreenPoint &) const = default;
};

// A rectangle in global screen points with y growing upwards, so minY is the
// bottom edge. It holds the points on its minimum edges but not those on its
// maximum ones: of two screens sharing an edge, a point on it belongs to one.
// The overlay controller converts to and from Qt's y-down coordinates.
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    ScreenPoint centre() const { return { x + width / 2, y + height / 2 }; }
    double area() const { return width * height; }

    ScreenRect offset(double dx, double dy) const { return { x + dx, y + dy, width, height }; }
    // Absent when the two do not meet; rectangles that only touch give a
    // rectangle of no area.
    std::optional<ScreenRect> intersected(const ScreenRect &other) const;
    bool contains(ScreenPoint point) const;
    bool contains(const ScreenRect &other) const;

    bool operator==(const ScreenRect &) const = default;
};

#pragma once

#include "ShareableContent.h"

#include <QRectF>
#include <QString>

#include <variant>
#include <vector>

// What one capture includes: a window alone, a display without some
// applications, or one application on a display.
struct ContentFilter {
    struct Window {
        ShareableWindow window;
        bool operator==(const Window &) const = default;
    };
    struct DisplayWithout {
        ShareableDisplay display;
        std::vector<ShareableApplication> excluded;
        bool operator==(const DisplayWithout &) const = default;
    };
    struct ApplicationOnly {
        ShareableDisplay display;
        ShareableApplication application;
        bool operator==(const ApplicationOnly &) const = default;
    };

    std::variant<Window, DisplayWithout, ApplicationOnly> content;

    // The captured area in points, at its origin.
    QRectF contentRect() const;
    // Pixels per point of the screen the content is on.
    double pointPixelScale() const;

    bool operator==(const ContentFilter &) const = default;
};

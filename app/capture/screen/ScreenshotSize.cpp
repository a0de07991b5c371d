/*
 * Converts a size in points to whole pixels with one scale for both sides.
 */
#include "ScreenshotSize.h"

#include <algorithm>
#include <cmath>

QSize screenshotPixelSize(const QSizeF &points, double pointPixelScale)
{
    const double longer = std::max(points.width(), points.height());
    // For 1440 by 900 at scale 2, min(2, 1600 / 1440) gives 1600 by 1000.
    const double scale = std::min(pointPixelScale, 1600.0 / longer);
    // The whole part, allowing for rounding: 1440 × (1600 / 1440) must come
    // to 1600, not 1599.
    const auto whole = [](double value) { return int(std::floor(value + 1e-9)); };
    return { std::max(2, whole(points.width() * scale)),
             std::max(2, whole(points.height() * scale)) };
}

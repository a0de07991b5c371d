/*
 * Derives each layer's size and centre from the region and the expansion alone, keeping nothing
 * between calls.
 */
#include "guide/welcome/DemoGeometry.h"

#include <algorithm>

DemoGeometry demoGeometry(QSizeF region, double expansion)
{
    const double width = region.width();
    const double height = region.height();
    DemoGeometry geometry;
    geometry.callWidth = std::max(0.0, width - 48);
    // For a region of 400 x 600 the call is 352 wide and the video min(161.92, 216) = 161.92 high.
    geometry.videoHeight = std::max(0.0, std::min(0.46 * geometry.callWidth, 0.36 * height));
    geometry.callCentreY = 0.275 * height + geometry.videoHeight / 2 + 34;
    geometry.mockWidth = std::max(0.0, width - 74);
    // The expansion is not clamped: 1.0015 gives 270.24.
    geometry.mockHeight = DemoGeometry::collapsedMock
        + expansion * (DemoGeometry::expandedMock - DemoGeometry::collapsedMock);
    geometry.mockCentreY = 0.165 * height + geometry.mockHeight / 2;
    geometry.captionCentreY = 0.89 * height;
    return geometry;
}

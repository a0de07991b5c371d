#pragma once

#include <QSizeF>

// Where the welcome demonstration puts its layers in a region of `region`
// pixels: the example call inset 24 from each side with its video as high as
// 0.46 of its width or 0.36 of the region's height, whichever is lower; the
// mock panel inset 37 with its top edge at 0.165 of the height, growing
// downwards as it expands (`expansion` 0 collapsed, 1 expanded, between the
// two while it changes); the caption centred at 0.89 of the height. Widths
// and the video height never go below 0.
struct DemoGeometry {
    double callWidth = 0;
    double videoHeight = 0;
    double callCentreY = 0;
    double mockWidth = 0;
    double mockHeight = 0;
    double mockCentreY = 0;
    double captionCentreY = 0;

    static constexpr double collapsedMock = 110;
    static constexpr double expandedMock = 270;
};

DemoGeometry demoGeometry(QSizeF region, double expansion);

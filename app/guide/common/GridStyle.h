#pragma once

#include <QColor>
#include <QList>
#include <QPointF>

// The look of one of the guide's dark grid backgrounds: a radial glow under a
// square grid that fades out towards the edges. Centres are unit points of
// the view, radii and spacing in pixels.
struct GridStyle {
    QColor centreColor;
    QColor edgeColor;
    QPointF baseCentre;
    double baseStart = 0;
    double baseEnd = 0;
    double spacing = 0;
    QColor lineColor;
    double lineWidth = 0;
    QPointF maskCentre;
    double maskStart = 0;
    double maskEnd = 0;

    // Behind the demo stage and behind the welcome demonstration.
    static GridStyle onboarding();
    static GridStyle welcome();
};

// Where the grid's lines lie along an extent: 0, s, 2s, … below `extent`,
// the first on the edge and none on the far edge. Nothing for a spacing
// that is not positive.
QList<double> gridLines(double extent, double spacing);

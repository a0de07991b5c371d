#pragma once

#include <QRectF>
#include <QSize>

// The pixel size of a screenshot of content of the given size in points: never
// sharper than the screen's own pixels, at most 1600 pixels on the longer
// side, and at least 2 pixels on each side. The content must have a positive
// width and height.
QSize screenshotPixelSize(const QSizeF &points, double pointPixelScale);

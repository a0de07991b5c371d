#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QWidget;

// Pictures the kit tests take: rendered on a known background, written to
// the build's artifacts/ folder for a look, and compared with committed
// golden images where no text is drawn.
namespace KitImages {

// The widget and its children painted over `background`, at `scale` device
// pixels per pixel.
QImage render(QWidget *widget, const QColor &background, double scale = 1);

// Writes `image` as artifacts/kit/<name>.png and returns its path.
QString saveArtifact(const QImage &image, const QString &name);

// Compares `image` with golden/<name>.png, allowing ±2 per channel. Returns
// an empty string when they match, else what differs. With
// TESRANO_UPDATE_GOLDEN=1 in the environment it writes the golden instead.
QString compareWithGolden(const QImage &image, const QString &name);

// The largest difference of any channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b);

} // namespace KitImages

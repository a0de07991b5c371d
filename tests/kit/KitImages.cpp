/*
 * Renders widgets to images, stores them as PNG files and compares them with stored goldens.
 * Pictures may come from render() or from elsewhere, since the other functions take a plain
 * QImage. compareWithGolden() checks that the sizes agree before it calls largestDifference(),
 * which walks both images by the first one's dimensions.
 */
#include "KitImages.h"
#include "BuildPaths.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace KitImages {

QImage render(QWidget *widget, const QColor &background, double scale)
{
    // Polishing comes first because the style and fonts it applies can change the size hint read
    // below.
    widget->ensurePolished();
    if (widget->size().isEmpty())
        widget->resize(widget->sizeHint());
    // The buffer is in device pixels while painting stays in logical ones: a 520x60 widget at
    // scale 2 gives a 1040x120 image with ratio 2.
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    // DrawChildren without DrawWindowBackground keeps the widget's own window background from
    // covering the fill.
    widget->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

QString saveArtifact(const QImage &image, const QString &name)
{
    const QString folder = build_paths::artifact(QStringLiteral("kit"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

int largestDifference(const QImage &a, const QImage &b)
{
    // One 32-bit format for both lets the rows be read as QRgb, with colours no longer multiplied
    // by alpha.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *l = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            largest = std::max(
                { largest, std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                  std::abs(qBlue(l[x]) - qBlue(r[x])), std::abs(qAlpha(l[x]) - qAlpha(r[x])) });
        }
    }
    return largest;
}

QString compareWithGolden(const QImage &image, const QString &name)
{
    const QString path
        = build_paths::source(QStringLiteral("tests/kit/golden/")) + name + QStringLiteral(".png");
    if (qEnvironmentVariable("TESRANO_UPDATE_GOLDEN") == QStringLiteral("1")) {
        image.save(path);
        return {};
    }
    const QImage golden(path);
    if (golden.isNull())
        return QStringLiteral("no golden image at %1").arg(path);
    if (golden.size() != image.size())
        return QStringLiteral("size %1x%2, golden %3x%4")
            .arg(image.width())
            .arg(image.height())
            .arg(golden.width())
            .arg(golden.height());
    const int difference = largestDifference(image, golden);
    // A difference of 2 still passes and 3 fails.
    if (difference > 2)
        return QStringLiteral("a channel differs by %1 from %2").arg(difference).arg(path);
    return {};
}

} // namespace KitImages

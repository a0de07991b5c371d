#include "guide/common/StretchedCorners.h"

#include <algorithm>

QImage stretchedCorners(const QImage &corners, int reach, QSize size)
{
    QImage picture(size, corners.format());
    picture.setDevicePixelRatio(corners.devicePixelRatio());
    const int bottomShift = corners.height() - size.height();
    for (int y = 0; y < size.height(); ++y) {
        const int from = y < reach ? y : std::max(reach, y + bottomShift);
        const auto *source = reinterpret_cast<const QRgb *>(corners.constScanLine(from));
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        std::copy(source, source + reach, line);
        std::fill(line + reach, line + size.width() - reach, source[reach]);
        std::copy(source + reach + 1, source + corners.width(), line + size.width() - reach);
    }
    return picture;
}

void keepWithinCorners(QImage &picture, const QImage &corners, int reach)
{
    const int width = picture.width();
    const int height = picture.height();
    const int bottomShift = corners.height() - height;
    const int rightShift = corners.width() - width;
    const auto keep = [](QRgb pixel, int share) {
        const auto part = [&](int channel) { return (channel * share + 127) / 255; };
        return qRgba(part(qRed(pixel)), part(qGreen(pixel)), part(qBlue(pixel)),
                     part(qAlpha(pixel)));
    };
    for (int y = 0; y < height; ++y) {
        const int from = y < reach ? y : std::max(reach, y + bottomShift);
        const auto *shape = reinterpret_cast<const QRgb *>(corners.constScanLine(from));
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        // Between the corners a row takes the shape's middle row: covered
        // but for its ends.
        const bool middle = from == reach;
        for (int x = 0; x < width; ++x) {
            if (middle && x == reach)
                x = std::max(reach, width - reach);
            const int share = qAlpha(shape[x < reach ? x : std::max(reach, x + rightShift)]);
            if (share != 255)
                line[x] = keep(line[x], share);
        }
    }
}

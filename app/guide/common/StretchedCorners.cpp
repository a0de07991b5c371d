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

/*
 * Builds, cuts or overlays a rounded shape from one small picture of it. All three functions map
 * rows alike: the first `reach` rows to the top corners, the last `reach` to the bottom corners,
 * those between to the middle row; columns follow the same rule. Pixels are handled as 32-bit
 * words, with colours already multiplied by their opacity.
 */
#include "guide/common/StretchedCorners.h"

#include <algorithm>

QImage stretchedCorners(const QImage &corners, int reach, QSize size)
{
    QImage picture(size, corners.format());
    picture.setDevicePixelRatio(corners.devicePixelRatio());
    const int bottomShift = corners.height() - size.height();
    for (int y = 0; y < size.height(); ++y) {
        // With reach 10, corners 21 high and 100 rows, bottomShift is -79: rows 10 to 89 read row
        // 10, row 90 reads 11 and row 99 reads 20.
        const int from = y < reach ? y : std::max(reach, y + bottomShift);
        const auto *source = reinterpret_cast<const QRgb *>(corners.constScanLine(from));
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        std::copy(source, source + reach, line);
        // The three runs fill the row exactly if `corners` is 2 * reach + 1 wide and the row at
        // least 2 * reach: 100 wide with reach 10, they are 10, 80 and 10 pixels.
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
        // Adding 127 rounds to the nearest: channel 200 at share 128 gives 100. Opacity is scaled
        // like the colours, so the pixel stays premultiplied.
        const auto part = [&](int channel) { return (channel * share + 127) / 255; };
        return qRgba(part(qRed(pixel)), part(qGreen(pixel)), part(qBlue(pixel)),
                     part(qAlpha(pixel)));
    };
    for (int y = 0; y < height; ++y) {
        const int from = y < reach ? y : std::max(reach, y + bottomShift);
        const auto *shape = reinterpret_cast<const QRgb *>(corners.constScanLine(from));
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        // Between the corners a row takes the shape's middle column: where
        // that covers it, the row keeps all of itself there.
        const bool middleKept = qAlpha(shape[reach]) == 255;
        for (int x = 0; x < width; ++x) {
            if (middleKept && x == reach)
                x = std::max(reach, width - reach);
            const int share = qAlpha(shape[x < reach ? x : std::max(reach, x + rightShift)]);
            if (share != 255)
                line[x] = keep(line[x], share);
        }
    }
}

namespace {

// One premultiplied pixel over another, rounded as Qt's raster engine rounds.
QRgb over(QRgb top, QRgb under)
{
    const uint clear = 255 - qAlpha(top);
    // Two channels are scaled in one word, each with 16 bits to itself. The shifted add and the
    // 0x80 stand in for a rounded division by 255: 200 under a top of opacity 128 becomes 200 *
    // 127 / 255, rounded to 100.
    uint redBlue = (under & 0xff00ff) * clear;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint alphaGreen = ((under >> 8) & 0xff00ff) * clear;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    // No channel carries into the next: a premultiplied top channel is at most its opacity, the
    // scaled one below at most `clear`.
    return top + (alphaGreen | redBlue);
}

} // namespace

void layStretchedCorners(QImage &picture, const QImage &corners, int reach)
{
    const int width = picture.width();
    const int height = picture.height();
    const int bottomShift = corners.height() - height;
    const int rightShift = corners.width() - width;
    for (int y = 0; y < height; ++y) {
        const int from = y < reach ? y : std::max(reach, y + bottomShift);
        const auto *shape = reinterpret_cast<const QRgb *>(corners.constScanLine(from));
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        // Between the corners a row takes the shape's middle column.
        const bool clearMiddle = shape[reach] == 0;
        for (int x = 0; x < width; ++x) {
            // In a clear row 100 wide with reach 10, x jumps from 10 to 90. A row whose middle is
            // not clear is blended across its whole width.
            if (clearMiddle && x == reach)
                x = std::max(reach, width - reach);
            const QRgb top = shape[x < reach ? x : std::max(reach, x + rightShift)];
            if (top != 0)
                line[x] = over(top, line[x]);
        }
    }
}

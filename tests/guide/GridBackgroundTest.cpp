#include "guide/common/GridBackground.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The pixels of `part` whose channels differ by more than the gradients'
// rounding, which depends on where a painted span starts.
int differingPixels(const QImage &a, const QImage &b, QRect part)
{
    int differing = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                    || std::abs(qBlue(p) - qBlue(q)) > 1
                ? 1
                : 0;
        }
    return differing;
}

} // namespace

// A part repainted alone, as under a playing clip, looks as that part of the
// whole background does.
TEST(GridBackground, aRepaintedPartMatchesTheWholePicture)
{
    for (const GridStyle &style : { GridStyle::welcome(), GridStyle::onboarding() }) {
        GridBackground grid(style);
        grid.resize(700, 500);
        QImage whole(grid.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        grid.render(&whole);
        for (const QRect part : { QRect(20, 33, 300, 225), QRect(351, 140, 290, 217) }) {
            QImage repainted(grid.size(), QImage::Format_ARGB32_Premultiplied);
            repainted.fill(Qt::black);
            grid.render(&repainted, part.topLeft(), QRegion(part));
            EXPECT_EQ(differingPixels(repainted, whole, part), 0) << part.x();
        }
    }
}

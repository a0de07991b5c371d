/*
 * Compares two ways of putting a small picture of corners, stretched to a larger size, onto a
 * backdrop. The reference builds the whole stretched picture and lets QPainter compose it; the
 * other works on the target image directly from the small picture. Both start from the same
 * computed backdrop and must agree in each pixel, with no tolerance, so a change of rounding in
 * either way shows up here.
 */
#include "guide/common/StretchedCorners.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A rounded outline's picture at its smallest: reach 12, 25 pixels square.
QImage outlineCorners(double strokeOpacity)
{
    // 25 is the reach of 12 on both sides plus one middle pixel. The corner arcs end at 0.6 + 10 =
    // 10.6, inside the reach, so the middle row and column cross only straight edges and can be
    // repeated.
    QImage corners(25, 25, QImage::Format_ARGB32_Premultiplied);
    corners.fill(Qt::transparent);
    QPainter painter(&corners);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink(Qt::white);
    ink.setAlphaF(static_cast<float>(strokeOpacity));
    painter.setPen(QPen(ink, 1.2));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0.6, 0.6, 23.8, 23.8), 10, 10);
    painter.drawPath(shape);
    return corners;
}

// A picture of every shade and opacity to lay the outline over.
QImage backdrop(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int alpha = (x * 7 + y * 3) % 256;
            // setPixel stores the value as given in this format, so the colour must be
            // premultiplied first; otherwise a channel could exceed its alpha.
            picture.setPixel(
                x, y, qPremultiply(qRgba((x * 13) % 256, (y * 11) % 256, (x * y) % 256, alpha)));
        }
    }
    return picture;
}

TEST(StretchedCorners, layingTheOutlineGivesWhatAPainterGivesLayingItsStretchedPicture)
{
    struct Case {
        QSize size;
        double opacity;
    };
    const std::vector<Case> cases {
        { { 25, 25 }, 0.11 },
        { { 300, 110 }, 0.11 },
        { { 26, 270 }, 0.6 },
        { { 640, 30 }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width() << "x" << c.size.height() << " at " << c.opacity);
        const QImage corners = outlineCorners(c.opacity);
        QImage painted = backdrop(c.size);
        // The temporary painter ends with this statement, so the picture is finished before it is
        // compared.
        QPainter(&painted).drawImage(QPoint(), stretchedCorners(corners, 12, c.size));
        QImage laid = backdrop(c.size);
        layStretchedCorners(laid, corners, 12);
        EXPECT_EQ(laid, painted);
    }
}

TEST(StretchedCorners, cuttingToTheShapeGivesWhatAPainterGivesKeepingWhatItsStretchedPictureCovers)
{
    // A filled rounded shape, 0.6 in from its edge: its rows and columns
    // along the edge are partly covered, those within wholly.
    QImage corners(25, 25, QImage::Format_ARGB32_Premultiplied);
    corners.fill(Qt::transparent);
    {
        QPainter painter(&corners);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0.6, 0.6, 23.8, 23.8), 10, 10);
        painter.fillPath(shape, Qt::black);
    }
    for (const QSize size : { QSize(25, 25), QSize(300, 110), QSize(26, 270), QSize(640, 30) }) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage painted = backdrop(size);
        {
            QPainter painter(&painted);
            // DestinationIn multiplies the backdrop by the alpha of what is drawn, so the black
            // fill's colour plays no part. It acts only where something is drawn, hence a
            // stretched picture of the full size.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(QPoint(), stretchedCorners(corners, 12, size));
        }
        QImage kept = backdrop(size);
        keepWithinCorners(kept, corners, 12);
        EXPECT_EQ(kept, painted);
    }
}

} // namespace

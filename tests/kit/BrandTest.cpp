/*
 * Checks the brand's mark and wordmark by their pixels, sizes and accessible names. symbolImage()
 * paints the mark in one ink on a flat backdrop, so a pixel is ink, backdrop or a blend of the two
 * along an edge. Probes for an exact colour therefore sit clear of the edges, and the comparisons
 * of whole images allow for them. Most tests also save their pictures as artifacts.
 */
#include "BuildPaths.h"
#include "KitImages.h"

#include "kit/Brand.h"
#include "kit/BrandAsset.h"
#include "kit/HexColor.h"
#include "kit/TesraSymbol.h"
#include "kit/TesraSymbolShape.h"
#include "kit/Theme.h"

#include <QAccessible>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

// Opaque and far apart from the ink, so a gap in the mark cannot be mistaken for part of it.
const QColor backdrop = colorFromHex(0xE04040);
const QColor ink = colorFromHex(0x101113);

QImage symbolImage(QSize size, const QRectF &rect)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    QPainter painter(&image);
    TesraSymbol::paint(painter, rect, ink);
    return image;
}

TEST(TesraSymbol, matchesItsGoldenAtTwoSizes)
{
    for (const int side : { 32, 128 }) {
        const QImage image = symbolImage(QSize(side, side), QRectF(0, 0, side, side));
        const QString name = QStringLiteral("brand-mark-%1").arg(side);
        // Saved before the comparison, so that the picture is there to look at when it differs
        // from the golden one.
        KitImages::saveArtifact(image, name);
        EXPECT_EQ(KitImages::compareWithGolden(image, name), QString());
    }
}

TEST(TesraSymbol, fillsACentredDiscOfTheSmallerSide)
{
    // 40 x 20: a disc of diameter 20 with 10 free on each side.
    const QImage image = symbolImage(QSize(40, 20), QRectF(0, 0, 40, 20));
    for (int y = 0; y < 20; ++y) {
        // The disc covers columns 10 to 29, so 9 and 30 are the nearest columns that must stay
        // bare, in every row.
        for (const int x : { 0, 5, 9, 30, 34, 39 })
            EXPECT_EQ(image.pixelColor(x, y), backdrop) << x << "," << y;
    }
    EXPECT_EQ(image.pixelColor(20, 1), ink);
    EXPECT_EQ(image.pixelColor(11, 10), ink);
    EXPECT_EQ(image.pixelColor(28, 10), ink);
}

TEST(TesraSymbol, leavesTheHookTransparent)
{
    const QImage image = symbolImage(QSize(200, 200), QRectF(0, 0, 200, 200));
    // The middle of the stem (design 510, 450) and of the bar (300, 710).
    const auto at
        = [](double x, double y) { return QPoint(int((x - 100) / 4), int((y - 100) / 4)); };
    // Four design units make one pixel at this size, counted from 100: (510, 450) becomes pixel
    // (102, 87) and (300, 710) becomes (50, 152).
    EXPECT_EQ(image.pixelColor(at(510, 450)), backdrop);
    EXPECT_EQ(image.pixelColor(at(300, 710)), backdrop);
    EXPECT_EQ(image.pixelColor(at(300, 400)), ink);
}

TEST(TesraSymbol, neverShowsTheBarBeyondTheDisc)
{
    // The bar's end lies in the fitted square but outside the disc; whatever
    // the rectangle's shape, nothing is drawn outside the disc.
    EXPECT_LT(TesraSymbolShape::designPath().boundingRect().left(), 150);
    // The fitted square begins at 100. At the bar's height of 710 the disc, centred on 500 with a
    // radius of 400, begins near 160, so a bar that reaches left of 150 would show outside the
    // disc if it were drawn.
    EXPECT_GE(TesraSymbolShape::designPath().boundingRect().left(), 100);
    for (const QSize size : { QSize(100, 100), QSize(160, 100), QSize(100, 160) }) {
        const QImage image = symbolImage(size, QRectF(QPointF(0, 0), size));
        const double side = std::min(size.width(), size.height());
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Measured from the middle of the pixel, hence the added halves.
                const double distance = QLineF(centre, QPointF(x + 0.5, y + 0.5)).length();
                // One pixel beyond the radius is left for the smoothed edge: in a 160 x 100 image
                // the radius is 50 and pixels farther than 51 are checked.
                if (distance > side / 2 + 1) {
                    ASSERT_EQ(image.pixelColor(x, y), backdrop) << x << "," << y;
                }
            }
        }
    }
}

TEST(TesraSymbol, applicationIconSvgIsTheSameMark)
{
    QSvgRenderer svg(build_paths::source(QStringLiteral("data/com.tesrano.desktop.svg")));
    ASSERT_TRUE(svg.isValid());
    const QColor blue = colorFromHex(0x386FC6);
    QImage fromSvg(128, 128, QImage::Format_ARGB32_Premultiplied);
    // Both images start out transparent, so the alpha of a pixel tells how much of it the mark
    // covers.
    fromSvg.fill(Qt::transparent);
    QPainter svgPainter(&fromSvg);
    svg.render(&svgPainter, QRectF(0, 0, 128, 128));
    // Ended before the image is saved and read, so that no drawing is still outstanding on it.
    svgPainter.end();
    QImage drawn(128, 128, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter drawnPainter(&drawn);
    TesraSymbol::paint(drawnPainter, QRectF(0, 0, 128, 128), blue);
    drawnPainter.end();
    KitImages::saveArtifact(fromSvg, QStringLiteral("brand-svg-128"));
    int differing = 0;
    // Counts pixels whose coverage differs by more than a quarter, 64 of 255. Colour is not
    // compared, so a changed blue in the icon would not be noticed here.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            differing += std::abs(qAlpha(fromSvg.pixel(x, y)) - qAlpha(drawn.pixel(x, y))) > 64;
    // Only edge pixels may differ, by the two renderers' antialiasing.
    EXPECT_LT(differing, 40);
}

TEST(Brand, wordmarkBoxAndTaglineFollowCompact)
{
    Brand full(false);
    Brand compact(true);
    EXPECT_EQ(compact.wordmarkBox(), QSize(132, 29));
    EXPECT_EQ(compact.sizeHint(), QSize(132, 29));
    EXPECT_TRUE(compact.taglineRect().isEmpty());
    EXPECT_EQ(full.wordmarkBox(), QSize(164, 36));
    // The tagline is placed within the widget's present width, so the widget gets its proper size
    // before the positions are read.
    full.resize(full.sizeHint());
    EXPECT_EQ(full.taglineRect().top(), 36 + 5);
    EXPECT_EQ(full.taglineRect().left(), 0);
    EXPECT_GE(full.sizeHint().height(), 36 + 5 + full.taglineRect().height());

    full.setLayoutDirection(Qt::RightToLeft);
    // The tagline moves to the right edge, whose last column is width - 1.
    EXPECT_EQ(full.taglineRect().right(), full.width() - 1);

    // The full brand is still right-to-left from the check above, so the pictures are of a full
    // one in that direction and a compact one left-to-right.
    for (auto *brand : { &full, &compact }) {
        const Theme theme = Theme::forScheme(ColorScheme::dark);
        brand->setPalette(theme.palette());
        brand->resize(brand->sizeHint());
        KitImages::saveArtifact(
            KitImages::render(brand, theme.background, 2),
            QStringLiteral("brand-%1-%2")
                .arg(brand->compact() ? "compact" : "full")
                .arg(brand->layoutDirection() == Qt::RightToLeft ? "rtl" : "ltr"));
    }
}

TEST(Brand, readsOutOneNameAndSkipsTheBareMark)
{
    Brand brand;
    BrandAsset wordmark(true);
    BrandAsset mark(false);
    for (QWidget *named : std::initializer_list<QWidget *> { &brand, &wordmark }) {
        // A hidden widget reports itself as invisible, so it has to be shown before that state
        // says anything.
        named->show();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(named);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Tesrano"));
        // No children, so a screen reader meets the name once and not again for the parts.
        EXPECT_EQ(accessible->childCount(), 0);
        EXPECT_FALSE(accessible->state().invisible);
    }
    // Shown like the others, so that its invisible state below comes from being left out on
    // purpose and not from being hidden.
    mark.show();
    QAccessibleInterface *bare = QAccessible::queryAccessibleInterface(&mark);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->state().invisible);
    EXPECT_TRUE(bare->text(QAccessible::Name).isEmpty());
}

TEST(BrandAsset, wordmarkPutsTheMarkOnTheLeadingSide)
{
    const Theme theme = Theme::forScheme(ColorScheme::light);
    for (const auto direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        BrandAsset wordmark(true);
        wordmark.setPalette(theme.palette());
        wordmark.setLayoutDirection(direction);
        wordmark.resize(wordmark.sizeHint());
        const QImage image = KitImages::render(&wordmark, theme.background);
        // A point of the disc left of the hook, design (250, 450).
        const int markLeft
            = direction == Qt::LeftToRight ? 0 : wordmark.width() - BrandAsset::markSide;
        const int markTop = (wordmark.height() - BrandAsset::markSide) / 2;
        // The mark is drawn in the theme's text colour. With the mark at the wrong end, this point
        // would not fall on its disc.
        EXPECT_EQ(image.pixelColor(markLeft + 5, markTop + 12), theme.text)
            << (direction == Qt::LeftToRight ? "ltr" : "rtl");
        KitImages::saveArtifact(image,
                                direction == Qt::LeftToRight ? QStringLiteral("wordmark-ltr")
                                                             : QStringLiteral("wordmark-rtl"));
    }
}

} // namespace

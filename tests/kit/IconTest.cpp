/*
 * Checks how icon names become drawings and where the ink of those drawings lands. A name is first
 * looked up among a small set of outlines, and names outside that set are drawn as system symbols,
 * so the tests cover the lookup, the fitting of outlines into rectangles, and the sizes of both
 * kinds. Most drawing tests paint straight into a transparent image and measure alpha, which makes
 * them independent of colour. The toolbar row is instead rendered as themed widgets and compared
 * with stored pictures. Two hand-kept lists, of outlines and of symbol names, decide what the
 * loops cover.
 */
#include "CaseName.h"
#include "KitImages.h"

#include "kit/OverlayIcon.h"
#include "kit/SystemSymbol.h"
#include "kit/Theme.h"
#include "kit/ToolbarGlyph.h"
#include "kit/UntitledIcon.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// One row: a symbol name and the outline it must map to, where an empty optional means that the
// name must not match.
struct GlyphCase {
    const char *name;
    QString systemName;
    std::optional<UntitledIconName> icon;
};

// Lets GoogleTest print the row's name; it is found through the namespace it shares with
// GlyphCase.
void PrintTo(const GlyphCase &row, std::ostream *out)
{
    *out << row.name;
}

class GlyphName : public testing::TestWithParam<GlyphCase> { };

TEST_P(GlyphName, mapsOnlyExactNamesToOutlines)
{
    EXPECT_EQ(ToolbarGlyph::iconFor(GetParam().systemName), GetParam().icon);
}

// Several names may lead to one outline, as both grid names do, but nothing is matched by prefix:
// "eye.fill" misses although "eye" is listed. Letter case and stray spaces count too.
INSTANTIATE_TEST_SUITE_P(
    ToolbarGlyph, GlyphName,
    testing::Values(
        GlyphCase { "photo", QStringLiteral("photo"), UntitledIconName::photo },
        GlyphCase { "eye", QStringLiteral("eye"), UntitledIconName::eye },
        GlyphCase { "eye slash is eyeOff", QStringLiteral("eye.slash"), UntitledIconName::eyeOff },
        GlyphCase { "grid", QStringLiteral("square.grid.2x2"), UntitledIconName::grid },
        GlyphCase { "filled grid is the same outline", QStringLiteral("square.grid.2x2.fill"),
                    UntitledIconName::grid },
        GlyphCase { "waveform is audio", QStringLiteral("waveform"), UntitledIconName::audio },
        GlyphCase { "globe is language", QStringLiteral("globe"), UntitledIconName::language },
        GlyphCase { "desktop computer is monitor", QStringLiteral("desktopcomputer"),
                    UntitledIconName::monitor },
        GlyphCase { "checkmark is check", QStringLiteral("checkmark"), UntitledIconName::check },
        GlyphCase { "capital letter misses", QStringLiteral("Globe"), std::nullopt },
        GlyphCase { "upper case misses", QStringLiteral("EYE.SLASH"), std::nullopt },
        GlyphCase { "unlisted variant misses", QStringLiteral("eye.fill"), std::nullopt },
        GlyphCase { "unlisted circle variant misses", QStringLiteral("checkmark.circle.fill"),
                    std::nullopt },
        GlyphCase { "trailing space misses", QStringLiteral("photo "), std::nullopt },
        GlyphCase { "outline name is no symbol name", QStringLiteral("eyeOff"), std::nullopt },
        GlyphCase { "empty misses", QString(), std::nullopt }),
    CaseName());

// The enum's own names are a separate vocabulary from the symbol names: "eyeOff" is read here and
// "eye.slash" is not, the reverse of what ToolbarGlyph::iconFor does.
TEST(UntitledIconName, readsOnlyItsCaseNames)
{
    EXPECT_EQ(untitledIconNameFromString(QStringLiteral("eyeOff")), UntitledIconName::eyeOff);
    EXPECT_EQ(untitledIconNameFromString(QStringLiteral("eye.slash")), std::nullopt);
    EXPECT_EQ(untitledIconNameFromString(QStringLiteral("Check")), std::nullopt);
    // Each name is written out and read back, so the two conversions have to change together when
    // a case is renamed.
    for (const auto name :
         { UntitledIconName::photo, UntitledIconName::eye, UntitledIconName::eyeOff,
           UntitledIconName::grid, UntitledIconName::audio, UntitledIconName::language,
           UntitledIconName::monitor, UntitledIconName::check })
        EXPECT_EQ(untitledIconNameFromString(toString(name)), name);
}

// Kept by hand: a new outline is not covered by the fitting test until it is added here and the
// array size is raised.
const std::array<UntitledIconName, 8> allIcons {
    UntitledIconName::photo,   UntitledIconName::eye,   UntitledIconName::eyeOff,
    UntitledIconName::grid,    UntitledIconName::audio, UntitledIconName::language,
    UntitledIconName::monitor, UntitledIconName::check
};

// The first rectangle is what the icon is asked to fill; the second is the centred square where
// its 24-unit design should land.
struct FitCase {
    const char *name;
    QRectF rect;
    QRectF square;
};

void PrintTo(const FitCase &row, std::ostream *out)
{
    *out << row.name;
}

class IconFit : public testing::TestWithParam<FitCase> { };

// Every outline stays inside the 24-unit square it is designed on, so its
// bounds after fitting tell where that square landed.
TEST_P(IconFit, keepsProportionsCentredInAnyRectangle)
{
    const QRectF square = GetParam().square;
    // Pixels per design unit. For the 44 x 22 row the square is 22 wide and starts at x = 11, so a
    // unit is 22 / 24 and a point at design x = 3 should land at 11 + 2.75 = 13.75.
    const double unit = square.width() / 24;
    for (const auto icon : allIcons) {
        const QRectF bounds = UntitledIcon::path(icon, GetParam().rect).boundingRect();
        // The unscaled outline supplies the expected bounds, so the test needs no numbers per icon
        // and still holds when an outline is redrawn.
        const QRectF design = UntitledIcon::designPath(icon).boundingRect();
        SCOPED_TRACE(toString(icon).toStdString());
        EXPECT_NEAR(bounds.left(), square.left() + design.left() * unit, 1e-9);
        EXPECT_NEAR(bounds.top(), square.top() + design.top() * unit, 1e-9);
        EXPECT_NEAR(bounds.width(), design.width() * unit, 1e-9);
        EXPECT_NEAR(bounds.height(), design.height() * unit, 1e-9);
        // The premise of the four checks above, tested on the outline itself.
        EXPECT_TRUE(QRectF(0, 0, 24, 24).contains(design));
    }
}

// The shorter side sets the size and the rest is split evenly: 44 x 22 leaves (44 - 22) / 2 = 11
// on the left, and 10 x 30 leaves (30 - 10) / 2 = 10 on top.
INSTANTIATE_TEST_SUITE_P(UntitledIcon, IconFit,
                         testing::Values(FitCase { "wide rectangle centres horizontally",
                                                   QRectF(0, 0, 44, 22), QRectF(11, 0, 22, 22) },
                                         FitCase { "tall rectangle centres vertically",
                                                   QRectF(0, 0, 10, 30), QRectF(0, 10, 10, 10) },
                                         FitCase { "offset square scales", QRectF(5, 7, 48, 48),
                                                   QRectF(5, 7, 48, 48) },
                                         FitCase { "design square is the identity",
                                                   QRectF(0, 0, 24, 24), QRectF(0, 0, 24, 24) }),
                         CaseName());

// The total coverage of one row across the middle bar of the audio outline
// is the width of the stroke in pixels.
double middleBarStroke(const QRectF &box)
{
    // The extra 4 pixels leave room for a box that starts at (1, 1): a side of 22 gives a 26 x 26
    // image, with the box covering 1 to 23, so nothing at its edges is clipped.
    QImage image(box.toAlignedRect().size() + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    UntitledIcon::paint(painter, UntitledIconName::audio, box, Qt::black);
    // Painting has to be finished before the pixels are read.
    painter.end();
    const int y = qRound(box.center().y());
    const double barX = box.center().x();
    double coverage = 0;
    // Looks only an eighth of the box to each side of the centre, to keep the neighbouring bars
    // out of the sum. For the 22 box centred on 12 that is columns 9 to 14. A pixel half covered
    // by the smoothed edge adds about 0.5, so the sum gives fractions of a pixel as well.
    for (int x = int(barX - box.width() / 8); x <= int(barX + box.width() / 8); ++x)
        coverage += qAlpha(image.pixel(x, y)) / 255.0;
    return coverage;
}

TEST(ToolbarGlyph, strokeStaysTheSameWidthAtEverySize)
{
    // The box grows more than fourfold while the expected width stays the same, so a stroke scaled
    // along with the outline would fail at the larger sizes. The tolerance takes up the rounding
    // of edge pixels to 8-bit alpha.
    for (const double side : { 22.0, 44.0, 96.0 })
        EXPECT_NEAR(middleBarStroke(QRectF(1, 1, side, side)), UntitledIcon::strokeWidth, 0.15)
            << "box of " << side;
}

TEST(ToolbarGlyph, outlinesAreTwentyTwoSquareAndSymbolsFollowTheFont)
{
    ToolbarGlyph outline(QStringLiteral("globe"));
    EXPECT_EQ(outline.sizeHint(), QSize(22, 22));
    ToolbarGlyph symbol(QStringLiteral("stop.fill"));
    QFont big = symbol.font();
    // The font is changed after construction, so the hint has to follow the current font and not
    // one remembered from the start.
    big.setPixelSize(30);
    symbol.setFont(big);
    EXPECT_EQ(symbol.sizeHint(), QSize(QFontMetrics(big).height(), QFontMetrics(big).height()));
}

// A themed row of the eight outlines, as the panel's toolbar shows them.
std::unique_ptr<QWidget> iconRow(ColorScheme scheme)
{
    // The root owns its layout, and adding an icon to the layout makes it a child of the root, so
    // the returned pointer keeps the whole row alive.
    auto root = std::make_unique<QWidget>();
    auto *layout = new QHBoxLayout(root.get());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    // These are symbol names, not enum names, because the widget takes the former: "eye.slash"
    // stands for the eyeOff outline. Their order is part of the stored pictures.
    for (const auto *name : { "photo", "eye", "eye.slash", "square.grid.2x2", "waveform", "globe",
                              "desktopcomputer", "checkmark" })
        layout->addWidget(new OverlayIcon(QString::fromLatin1(name)));
    // Makes the root paint its own background from the palette, which the theme applied next
    // supplies.
    root->setAutoFillBackground(true);
    Theme::apply(root.get(), scheme);
    // Sized last, once all icons are in the layout and counted in its hint.
    root->resize(root->sizeHint());
    return root;
}

TEST(OverlayIcon, eightOutlinesMatchTheirGoldenInBothSchemes)
{
    for (const auto scheme : { ColorScheme::dark, ColorScheme::light }) {
        const auto root = iconRow(scheme);
        const QString name = QStringLiteral("icons-") + toString(scheme);
        const QImage image = KitImages::render(root.get(), Theme::forScheme(scheme).background, 3);
        // Saved before the comparison, so the rendered picture is there to look at whatever the
        // outcome.
        KitImages::saveArtifact(image, name);
        // An empty string stands for a match; any other text is printed by the failing check.
        EXPECT_EQ(KitImages::compareWithGolden(image, name), QString());
    }
}

TEST(OverlayIcon, outlinesFillTheCellAndSymbolsTheInnerBox)
{
    // Paints a name into a 22 x 22 cell and returns the smallest rectangle around every pixel with
    // some alpha. Uniting with a null rectangle gives the other one, so the first inked pixel
    // starts the bounds, and a cell without ink gives an empty result.
    const auto inkBounds = [](const QString &name) {
        QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        OverlayIcon::paint(painter, name, QRectF(0, 0, 22, 22), Qt::black, Qt::LeftToRight);
        painter.end();
        QRect bounds;
        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 22; ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    };
    // The grid outline reaches 3 to 21 of 24 units in a 22 cell; a stop
    // symbol stays inside the 18 x 18 box at 2..20.
    EXPECT_LE(inkBounds(QStringLiteral("square.grid.2x2")).left(), 2);
    // The far edge lies at 21 * 22 / 24 = 19.25, which falls in column 19, and the near edge at 3
    // * 22 / 24 = 2.75 falls in column 2. Half the stroke reaches further out, hence limits rather
    // than exact columns.
    EXPECT_GE(inkBounds(QStringLiteral("square.grid.2x2")).right(), 19);
    const QRect stop = inkBounds(QStringLiteral("stop.fill"));
    EXPECT_GE(stop.left(), 2);
    // QRect::right() is the last column inside, so a box that ends at x = 20 allows column 19 at
    // most.
    EXPECT_LE(stop.right(), 19);
    EXPECT_FALSE(stop.isEmpty());
    // A name that is neither an outline nor a symbol paints nothing at all, with no placeholder in
    // its place.
    EXPECT_TRUE(inkBounds(QStringLiteral("no.such.symbol")).isEmpty());
}

TEST(OverlayIcon, isHiddenFromScreenReaders)
{
    OverlayIcon icon(QStringLiteral("globe"));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&icon);
    // Stops the test here if there is no interface, as the next lines dereference it.
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

TEST(SystemSymbol, drawsEverySymbolTheViewsName)
{
    // Kept by hand: a name that is missing here is not checked by this test.
    const QStringList used {
        QStringLiteral("arrow.down"),
        QStringLiteral("arrow.left"),
        QStringLiteral("arrow.turn.down.left"),
        QStringLiteral("arrow.up.forward"),
        QStringLiteral("calendar"),
        QStringLiteral("checkmark.circle.fill"),
        QStringLiteral("checkmark.shield"),
        QStringLiteral("chevron.backward"),
        QStringLiteral("chevron.down"),
        QStringLiteral("chevron.forward"),
        QStringLiteral("chevron.up"),
        QStringLiteral("doc.on.doc"),
        QStringLiteral("doc.text"),
        QStringLiteral("exclamationmark.circle"),
        QStringLiteral("hand.raised"),
        QStringLiteral("info.circle"),
        QStringLiteral("keyboard"),
        QStringLiteral("macwindow"),
        QStringLiteral("mic"),
        QStringLiteral("mic.fill"),
        QStringLiteral("mic.slash"),
        QStringLiteral("pause.fill"),
        QStringLiteral("person.2"),
        QStringLiteral("person.crop.circle"),
        QStringLiteral("person.text.rectangle"),
        QStringLiteral("play.fill"),
        QStringLiteral("rectangle.inset.filled"),
        QStringLiteral("rectangle.stack"),
        QStringLiteral("return"),
        QStringLiteral("sparkles"),
        QStringLiteral("speaker.wave.2.fill"),
        QStringLiteral("stop.circle"),
        QStringLiteral("stop.fill"),
        QStringLiteral("text.book.closed"),
        QStringLiteral("video.slash"),
        QStringLiteral("xmark"),
    };
    const int cell = 48;
    // Six cells to a row, with the row count rounded up: 36 names give (36 + 5) / 6 = 6 rows, and
    // a 37th would open a seventh.
    QImage sheet(cell * 6, cell * ((used.size() + 5) / 6), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Theme::forScheme(ColorScheme::dark).background);
    QPainter painter(&sheet);
    for (int i = 0; i < used.size(); ++i) {
        // The assertion is on the name being known; the drawing itself goes to the sheet for
        // viewing.
        EXPECT_TRUE(SystemSymbol::isKnown(used[i])) << used[i].toStdString();
        // Each symbol gets a 32-pixel box with 8 pixels around it. Index 7 is column 1, row 1, so
        // its box starts at (56, 56).
        const QRectF box((i % 6) * cell + 8, (i / 6) * cell + 8, cell - 16, cell - 16);
        SystemSymbol::paint(painter, used[i], box, Theme::forScheme(ColorScheme::dark).text);
    }
    painter.end();
    KitImages::saveArtifact(sheet, QStringLiteral("symbols"));
    // Symbol names are case-sensitive, just like the outline names.
    EXPECT_FALSE(SystemSymbol::isKnown(QStringLiteral("Stop.fill")));
}

TEST(SystemSymbol, forwardAndBackwardFollowTheReadingDirection)
{
    // Draws one symbol in a 24 x 24 image, so that row 12 and column 12 divide it in the middle.
    const auto draw = [](const QString &name, Qt::LayoutDirection direction) {
        QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SystemSymbol::paint(painter, name, QRectF(0, 0, 24, 24), Qt::black, direction);
        return image;
    };
    // On the tip's row a chevron has ink only on the side it points to.
    const auto pointsRight = [](const QImage &image) {
        // Sums the alpha of columns 0 to 11 and of 12 to 23 on the middle row. Equal sums, as in a
        // blank image, give false, so the two EXPECT_TRUE checks below also prove that something
        // was drawn.
        int left = 0;
        int right = 0;
        for (int x = 0; x < 24; ++x)
            (x < 12 ? left : right) += qAlpha(image.pixel(x, 12));
        return right > left;
    };
    EXPECT_TRUE(pointsRight(draw(QStringLiteral("chevron.forward"), Qt::LeftToRight)));
    EXPECT_FALSE(pointsRight(draw(QStringLiteral("chevron.forward"), Qt::RightToLeft)));
    EXPECT_FALSE(pointsRight(draw(QStringLiteral("chevron.backward"), Qt::LeftToRight)));
    EXPECT_TRUE(pointsRight(draw(QStringLiteral("chevron.backward"), Qt::RightToLeft)));
    // Only symbols named for a reading direction mirror; one that points down must come out
    // identical, pixel for pixel.
    EXPECT_EQ(draw(QStringLiteral("chevron.down"), Qt::RightToLeft),
              draw(QStringLiteral("chevron.down"), Qt::LeftToRight));
}

} // namespace

/*
 * Checks colour conversion, theme lookup and the basic widgets against values worked out in the
 * tests themselves. Tables of named rows feed the parameterised tests, and the others loop over
 * schemes, looks or reading directions. Tests that look at pixels build a widget, give it a theme
 * and a size, render it over a known backdrop and then read single points, so theme and size must
 * be settled before the render. Translucent results go through a shared blend helper and a
 * comparison with a small tolerance, while opaque ones are compared exactly. Each test builds its
 * own widgets, so no theme carries over to the next.
 */
#include "CaseName.h"
#include "KitImages.h"

#include "kit/ActionButton.h"
#include "kit/Card.h"
#include "kit/HexColor.h"
#include "kit/Palette.h"
#include "kit/Tag.h"
#include "kit/Theme.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// One row: the packed number to convert and the opaque colour it must give. The name identifies
// the row in test output.
struct HexCase {
    const char *name;
    std::uint32_t hex;
    QColor color;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name in place
// of its raw bytes, so it has to stay in the same namespace as HexCase.
void PrintTo(const HexCase &row, std::ostream *out)
{
    *out << row.name;
}

class HexColor : public testing::TestWithParam<HexCase> { };

TEST_P(HexColor, readsRedGreenBlueAndIgnoresTheTopByte)
{
    const QColor color = colorFromHex(GetParam().hex);
    EXPECT_EQ(color, GetParam().color);
    // Guards against reading the top byte as alpha: 0x7F000000 would then give 127 here instead of
    // 255.
    EXPECT_EQ(color.alpha(), 255);
    EXPECT_EQ(color.spec(), QColor::Rgb);
}

// The bytes are read as red, green, blue from high to low: 0x386FC6 splits into 0x38 = 56, 0x6F =
// 111 and 0xC6 = 198. The row 0x010203 has three different channels, so a swap of any two would
// show.
INSTANTIATE_TEST_SUITE_P(
    Color, HexColor,
    testing::Values(HexCase { "primary blue", 0x386FC6, QColor(56, 111, 198) },
                    HexCase { "top byte is ignored", 0xFF386FC6, QColor(56, 111, 198) },
                    HexCase { "top byte alone is black", 0x7F000000, QColor(0, 0, 0) },
                    HexCase { "white", 0xFFFFFF, QColor(255, 255, 255) },
                    HexCase { "channels stay apart", 0x010203, QColor(1, 2, 3) }),
    CaseName());

TEST(ColorScheme, onlyExactlyLightIsLight)
{
    // The match is exact: a capital letter, a trailing space, an unknown word and a null string
    // all fall back to dark.
    const std::vector<std::pair<QString, ColorScheme>> cases {
        { QStringLiteral("light"), ColorScheme::light },
        { QStringLiteral("dark"), ColorScheme::dark },
        { QStringLiteral("Light"), ColorScheme::dark },
        { QStringLiteral("light "), ColorScheme::dark },
        { QString(), ColorScheme::dark },
        { QStringLiteral("auto"), ColorScheme::dark },
    };
    for (const auto &[appearance, scheme] : cases)
        EXPECT_EQ(colorSchemeForAppearance(appearance), scheme) << appearance.toStdString();
}

TEST(Theme, followsTheNearestMarkedRootAndDefaultsToDark)
{
    // A chain of three widgets, so that a mark can sit two levels above the leaf or one. The outer
    // widget owns the others through Qt's parent links.
    QWidget outer;
    auto *inner = new QWidget(&outer);
    auto *leaf = new QWidget(inner);
    // Nothing in the chain is marked yet, so this reads the default.
    EXPECT_EQ(Theme::of(leaf).scheme, ColorScheme::dark);
    Theme::apply(&outer, ColorScheme::light);
    EXPECT_EQ(Theme::of(leaf).scheme, ColorScheme::light);
    EXPECT_EQ(Theme::of(leaf).surface, colorFromHex(Palette::surface.light));
    // Now both ancestors are marked, light on the outside and dark on the inside. The leaf must
    // take the nearer one, both in the theme lookup and in the Qt palette it inherits.
    Theme::apply(inner, ColorScheme::dark);
    EXPECT_EQ(Theme::of(leaf).accent, colorFromHex(Palette::accent.dark));
    EXPECT_EQ(leaf->palette().color(QPalette::WindowText), colorFromHex(Palette::text.dark));
}

// A card holding a primary button, under a root whose scheme switches.
TEST(Theme, switchingTheRootRepaintsPaletteColoursButNotFixedOnes)
{
    QWidget root;
    auto *layout = new QVBoxLayout(&root);
    // Style-dependent default margins would leave a strip of bare root around the card; with zero
    // margins the card starts at the root's corner.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *card = new Card;
    auto *button = new ActionButton(QStringLiteral("Go"));
    card->addWidget(button);
    layout->addWidget(card);
    root.resize(240, 120);
    // The same widgets go through both schemes, so the second pass proves that existing children
    // pick up a changed root and not just the theme they first saw.
    for (const auto scheme : { ColorScheme::dark, ColorScheme::light }) {
        Theme::apply(&root, scheme);
        const QImage image = KitImages::render(&root, Qt::magenta);
        KitImages::saveArtifact(image, QStringLiteral("card-") + toString(scheme));
        // Eight pixels down is still within the card's 20-pixel top padding, above the button, so
        // only the surface colour can be there.
        EXPECT_EQ(image.pixelColor(card->x() + 30, card->y() + 8),
                  Theme::forScheme(scheme).surface);
        // The button sits inside the card, so its own coordinates must be mapped to the root
        // before they can index the image. The point (3, 3) lies in the button's padding, clear of
        // the label, and its fill is the same in both schemes.
        const QPoint inButton = button->mapTo(&root, QPoint(3, 3));
        EXPECT_EQ(image.pixelColor(inButton), colorFromHex(0x386FC6));
    }
}

// The text goes to the constructor by Qt's mnemonic rules, where a single ampersand marks a
// shortcut and a doubled one stands for a visible ampersand.
struct ButtonCase {
    const char *name;
    QString text;
    ActionButton::Look look;
    // What the label shows and a screen reader says.
    QString shown;
};

void PrintTo(const ButtonCase &row, std::ostream *out)
{
    *out << row.name;
}

class ButtonSize : public testing::TestWithParam<ButtonCase> { };

TEST_P(ButtonSize, isThirtyEightHighAndThirtyTwoWiderThanItsLabel)
{
    ActionButton button(GetParam().text, GetParam().look);
    // Built apart from the button, so the expected width doesn't depend on the font the button
    // reports; the next two checks tie that font to the same size and weight.
    QFont labelFont;
    labelFont.setPixelSize(14);
    labelFont.setWeight(QFont::DemiBold);
    EXPECT_EQ(button.font().pixelSize(), 14);
    EXPECT_EQ(button.font().weight(), QFont::DemiBold);
    // The width is measured on the shown text, not the passed one: "Stop && save" must be as wide
    // as "Stop & save" plus 32, without room for a second ampersand.
    EXPECT_EQ(button.sizeHint(),
              QSize(QFontMetrics(labelFont).horizontalAdvance(GetParam().shown) + 32, 38));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name),
              GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    ActionButton, ButtonSize,
    testing::Values(ButtonCase { "one word primary", QStringLiteral("Start"),
                                 ActionButton::Look::primary, QStringLiteral("Start") },
                    ButtonCase { "one word secondary", QStringLiteral("Export"),
                                 ActionButton::Look::secondary, QStringLiteral("Export") },
                    ButtonCase { "several words", QStringLiteral("Start using Tesrano"),
                                 ActionButton::Look::primary,
                                 QStringLiteral("Start using Tesrano") },
                    ButtonCase { "arabic", QStringLiteral("بدء"), ActionButton::Look::secondary,
                                 QStringLiteral("بدء") },
                    ButtonCase { "ampersand written doubled", QStringLiteral("Stop && save"),
                                 ActionButton::Look::secondary, QStringLiteral("Stop & save") },
                    ButtonCase { "ampersand of a name shown as written",
                                 ActionButton::literal(QStringLiteral("Q&A")),
                                 ActionButton::Look::secondary, QStringLiteral("Q&A") }),
    CaseName());

TEST(ActionButton, symbolStandsBeforeTheTextOnTheLeadingSide)
{
    ActionButton plain(QStringLiteral("Resume"), ActionButton::Look::secondary);
    ActionButton withSymbol(QStringLiteral("Resume"), ActionButton::Look::secondary);
    withSymbol.setSymbol(QStringLiteral("play.fill"));
    // The symbol is a square as high as the font's line, so the button grows by that side plus a
    // gap of 6, while the height stays 38.
    const int symbolSide = withSymbol.fontMetrics().height();
    EXPECT_EQ(withSymbol.sizeHint().width(), plain.sizeHint().width() + symbolSide + 6);
    EXPECT_EQ(withSymbol.sizeHint().height(), 38);

    const Theme dark = Theme::forScheme(ColorScheme::dark);
    // One button serves both directions, so its direction, theme and size are set anew before each
    // render.
    for (const auto direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        withSymbol.setLayoutDirection(direction);
        Theme::apply(&withSymbol, ColorScheme::dark);
        withSymbol.resize(withSymbol.sizeHint());
        // The sampled column mirrors with the direction. With a symbol side of 17 and a width of
        // 100, left to right gives 16 + 8 = 24 and right to left gives 100 - 17 - 8 = 75. The 17
        // is the padding of 16 plus one, because the last column is width - 1.
        const QImage image = KitImages::render(&withSymbol, Qt::black);
        // The filled triangle's middle, just inside the padding.
        const int x = direction == Qt::LeftToRight ? 16 + symbolSide / 2
                                                   : withSymbol.width() - 17 - symbolSide / 2;
        EXPECT_EQ(image.pixelColor(x, withSymbol.height() / 2), dark.text)
            << (direction == Qt::LeftToRight ? "ltr" : "rtl");
        KitImages::saveArtifact(image,
                                direction == Qt::LeftToRight ? QStringLiteral("button-symbol-ltr")
                                                             : QStringLiteral("button-symbol-rtl"));
    }
}

// Blends a colour at the given opacity onto an opaque one, channel by channel; any alpha in the
// inputs is ignored. For 0x386FC6 at 0.7 over black, red becomes 56 * 0.7 = 39.2 and green 111 *
// 0.7 = 77.7.
QColor over(const QColor &top, double opacity, const QColor &bottom)
{
    return QColor::fromRgbF(top.redF() * opacity + bottom.redF() * (1 - opacity),
                            top.greenF() * opacity + bottom.greenF() * (1 - opacity),
                            top.blueF() * opacity + bottom.blueF() * (1 - opacity));
}

// Allows two steps per channel, since blending in a painter and blending in floating point can
// round differently. Alpha is not compared.
void expectNear(const QColor &actual, const QColor &expected)
{
    EXPECT_NEAR(actual.red(), expected.red(), 2);
    EXPECT_NEAR(actual.green(), expected.green(), 2);
    EXPECT_NEAR(actual.blue(), expected.blue(), 2);
}

TEST(ActionButton, drawsSeventyPercentWhilePressedAndDimmedWhileDisabled)
{
    const QColor backdrop(Qt::black);
    const Theme dark = Theme::forScheme(ColorScheme::dark);
    struct {
        ActionButton::Look look;
        QColor fill;
    } looks[] = { { ActionButton::Look::primary, colorFromHex(0x386FC6) },
                  { ActionButton::Look::secondary, dark.raised } };
    for (const auto &[look, fill] : looks) {
        ActionButton button(QStringLiteral("Ask"), look);
        Theme::apply(&button, ColorScheme::dark);
        button.resize(button.sizeHint());
        // Six pixels in is left of the label, which starts after the padding, so the probe sees
        // the fill alone.
        const QPoint probe(6, button.height() / 2);
        // Failures are reported from inside expectNear, whose own line is the same for both looks;
        // the trace tells which look was being drawn.
        SCOPED_TRACE(toString(look).toStdString());

        expectNear(KitImages::render(&button, backdrop).pixelColor(probe), fill);
        button.setDown(true);
        const QImage pressed = KitImages::render(&button, backdrop);
        KitImages::saveArtifact(pressed, QStringLiteral("button-pressed-") + toString(look));
        expectNear(pressed.pixelColor(probe), over(fill, 0.7, backdrop));
        // Released before disabling, so the last reading shows the disabled state alone and not a
        // button that is also held down.
        button.setDown(false);
        button.setEnabled(false);
        expectNear(KitImages::render(&button, backdrop).pixelColor(probe),
                   over(fill, ActionButton::disabledOpacity, backdrop));
    }
    // This part only writes a picture of the default look for viewing; nothing is asserted on it.
    ActionButton released(QStringLiteral("Ask"));
    released.resize(released.sizeHint());
    KitImages::saveArtifact(KitImages::render(&released, backdrop, 2),
                            QStringLiteral("button-primary"));
}

TEST(Tag, withoutAColourTakesTheAccent)
{
    for (const auto scheme : { ColorScheme::dark, ColorScheme::light }) {
        QWidget root;
        Theme::apply(&root, scheme);
        // The tag is a child of a root that is already themed, so with no colour of its own it has
        // to find the accent through its parent. The root deletes it at the end of each pass.
        auto *tag = new Tag(QStringLiteral("Live"), std::nullopt, &root);
        EXPECT_EQ(tag->color(), Theme::forScheme(scheme).accent);
        tag->resize(tag->sizeHint());
        // The root shrinks to the tag's size, so the tag's coordinates can be used on the image
        // directly.
        root.resize(tag->size());
        const QColor background = Theme::forScheme(scheme).background;
        const QImage image = KitImages::render(&root, background);
        KitImages::saveArtifact(image, QStringLiteral("tag-") + toString(scheme));
        // Between the text and the outline: 10 % of the accent.
        expectNear(image.pixelColor(3, tag->height() / 2),
                   over(Theme::forScheme(scheme).accent, 0.1, background));
    }
    // An explicit colour wins over the accent. Comparing it with a literal number also pins the
    // palette entry itself.
    Tag warning(QStringLiteral("Paused"), colorFromHex(Palette::warning.dark));
    EXPECT_EQ(warning.color(), colorFromHex(0xE8C38A));
    EXPECT_EQ(warning.sizeHint().height(), warning.fontMetrics().height() + 10);
}

TEST(Card, padsTwentyStacksFourteenApartAndAlignsToTheLeadingEdge)
{
    for (const auto direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        Card card;
        card.setLayoutDirection(direction);
        auto *first = new QLabel(QStringLiteral("Title"));
        auto *second = new QLabel(QStringLiteral("Detail"));
        auto *wide = new QWidget;
        // A child that wants all the width shows the card's inner width; the labels beside it show
        // that narrower children keep to the leading edge.
        wide->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        wide->setFixedHeight(10);
        card.addWidget(first);
        card.addWidget(second);
        card.addWidget(wide);
        // Using the hinted height leaves no spare space for the layout to share out, which keeps
        // the vertical positions below exact.
        card.resize(300, card.sizeHint().height());
        card.show();
        // Positions are read only after the card is shown and pending events have run, because the
        // layout places the children then.
        QCoreApplication::processEvents();
        SCOPED_TRACE(direction == Qt::LeftToRight ? "ltr" : "rtl");
        EXPECT_EQ(first->y(), 20);
        // QRect::bottom() is the last row inside the rectangle, so one is added to reach the edge.
        // A first label 17 high ends at row 36, and the second starts at 36 + 1 + 14 = 51.
        EXPECT_EQ(second->y(), first->geometry().bottom() + 1 + 14);
        EXPECT_EQ(wide->x(), 20);
        EXPECT_EQ(wide->width(), 300 - 40);
        // Right to left, the label's last column is 300 - 20 - 1 = 279, the final one before the
        // padding.
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(first->x(), 20);
        else
            EXPECT_EQ(first->geometry().right(), 300 - 20 - 1);
        EXPECT_EQ(card.height(), wide->geometry().bottom() + 1 + 20);
    }
}

} // namespace

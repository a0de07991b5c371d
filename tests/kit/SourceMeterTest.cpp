/*
 * Checks a level meter widget from three sides: the words it shows and speaks, the rectangle it
 * fills, and the pixels it paints. The words and the rectangle come from static calls, so their
 * tables pair an input with the exact result; the words are also read back from a live widget
 * through Qt's accessibility interface. The last test renders the meter inside a themed root
 * widget and samples single pixels.
 */
#include "CaseName.h"
#include "KitImages.h"

#include "kit/Palette.h"
#include "kit/SourceMeter.h"
#include "kit/Theme.h"

#include <QAccessible>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct MeterCase {
    const char *name;
    double value;
    bool active;
    const char *state;
    const char *spoken;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as the
// type. Without it a failing row would be printed as raw bytes.
void PrintTo(const MeterCase &row, std::ostream *out)
{
    *out << row.name;
}

class SourceMeterWords : public testing::TestWithParam<MeterCase> { };

TEST_P(SourceMeterWords, sayWhetherTheSourceCarriesSignal)
{
    const auto &row = GetParam();
    EXPECT_EQ(SourceMeter::stateText(row.value, row.active), QString::fromLatin1(row.state));
    EXPECT_EQ(SourceMeter::spokenState(row.value, row.active), QString::fromLatin1(row.spoken));
    SourceMeter meter(QStringLiteral("You"), row.value, row.active);
    auto *element = QAccessible::queryAccessibleInterface(&meter);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("You"));
    EXPECT_EQ(element->text(QAccessible::Description), QString::fromLatin1(row.spoken));
}

// The threshold itself still counts as silence: 0.01 gives "No signal" and 0.011 gives "Signal".
// Being inactive outranks the level, so 0.4 reads "Off".
INSTANTIATE_TEST_SUITE_P(
    Words, SourceMeterWords,
    testing::Values(
        MeterCase { "inactive is off even with a level", 0.4, false, "Off", "Off" },
        MeterCase { "exactly the threshold is no signal", 0.01, true, "No signal", "No signal" },
        MeterCase { "just above the threshold is signal", 0.011, true, "Signal",
                    "Signal detected" },
        MeterCase { "silence is no signal", 0, true, "No signal", "No signal" },
        MeterCase { "not a number is no signal", std::numeric_limits<double>::quiet_NaN(), true,
                    "No signal", "No signal" },
        MeterCase { "an overload is signal", 7, true, "Signal", "Signal detected" }),
    CaseName());

struct FillCase {
    const char *name;
    double value;
    Qt::LayoutDirection direction;
    QRectF fill;
};

void PrintTo(const FillCase &row, std::ostream *out)
{
    *out << row.name;
}

class SourceMeterFill : public testing::TestWithParam<FillCase> { };

TEST_P(SourceMeterFill, growsFromTheLeadingEdgeWithinTheTrack)
{
    // The track runs from x 10 to 210, so a value of 0.4 fills 80. Left to right that starts at
    // 10; right to left it starts at 210 - 80 = 130.
    const QRectF track(10, 20, 200, 5);
    EXPECT_EQ(SourceMeter::fill(track, GetParam().value, GetParam().direction), GetParam().fill);
}

INSTANTIATE_TEST_SUITE_P(
    Fill, SourceMeterFill,
    testing::Values(
        FillCase { "part of the width", 0.4, Qt::LeftToRight, { 10, 20, 80, 5 } },
        FillCase { "right to left starts at the right", 0.4, Qt::RightToLeft, { 130, 20, 80, 5 } },
        FillCase { "above one is clamped", 3, Qt::LeftToRight, { 10, 20, 200, 5 } },
        FillCase { "below zero is empty", -1, Qt::LeftToRight, { 10, 20, 0, 5 } },
        FillCase { "not a number is empty",
                   std::numeric_limits<double>::quiet_NaN(),
                   Qt::LeftToRight,
                   { 10, 20, 0, 5 } }),
    CaseName());

TEST(SourceMeter, drawsTheLevelAlsoWhileOff)
{
    QWidget root;
    Theme::apply(&root, ColorScheme::dark);
    auto *meter = new SourceMeter(QStringLiteral("Remote audio"), 0.4, false, &root);
    meter->setGeometry(0, 0, 300, meter->sizeHint().height());
    root.resize(300, meter->height());
    const QImage image = KitImages::render(&root, Qt::black);
    // Counted up from the widget's last row. With a barHeight of 5, for example, this is height -
    // 3, the middle of the lowest five rows, and going up another barHeight / 2 reaches their top
    // row.
    const int bar = meter->height() - SourceMeter::barHeight / 2 - 1;
    const Theme theme = Theme::forScheme(ColorScheme::dark);
    // At a width of 300 a value of 0.4 ends near x 120, so x 60 samples the fill and x 200 the
    // empty track.
    EXPECT_EQ(image.pixelColor(60, bar), theme.accent);
    EXPECT_EQ(image.pixelColor(60, bar - SourceMeter::barHeight / 2), theme.accent);
    // The empty track is raised grey within its edge.
    EXPECT_EQ(image.pixelColor(200, bar), theme.raised);
    EXPECT_EQ(image.pixelColor(200, bar - SourceMeter::barHeight / 2), theme.controlEdge());
    EXPECT_EQ(meter->value(), 0.4);
    // Infinity is stored as 0, unlike a large finite value, which fills the whole track.
    meter->setValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(meter->value(), 0.0);
    KitImages::saveArtifact(KitImages::render(&root, Qt::black, 2), QStringLiteral("source-meter"));
}

} // namespace

/*
 * Checks the numbers behind two drawings: the positions of grid lines with the settings of two
 * grid styles, and the layout of the welcome demo. Grid lines and layout are tested from tables of
 * inputs and expected results, the latter for several region sizes and stages of expansion. A last
 * test ties expansion to the movement of the mock's centre.
 */
#include "CaseName.h"

#include "guide/common/GridStyle.h"
#include "guide/welcome/DemoGeometry.h"

#include <gtest/gtest.h>

namespace {

struct LinesCase {
    const char *name;
    double extent;
    double spacing;
    QList<double> lines;
};

class GridLines : public testing::TestWithParam<LinesCase> { };

// Lines sit at multiples of the spacing, starting at 0 and staying strictly below the extent. With
// spacing 28 and extent 84.5 the line at 84 is kept, while with spacing 30 and extent 90 the line
// at 90 is dropped. A spacing of zero must give an empty list, since such steps would never reach
// the far edge.
TEST_P(GridLines, startOnTheEdgeAndStopBeforeTheFarEdge)
{
    EXPECT_EQ(gridLines(GetParam().extent, GetParam().spacing), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Extents, GridLines,
    testing::Values(LinesCase { "stageSpacingFitsThreeLines", 84.5, 28, { 0, 28, 56, 84 } },
                    LinesCase { "lineOnTheFarEdgeIsLeftOut", 90, 30, { 0, 30, 60 } },
                    LinesCase { "extentShorterThanASpacingHasTheEdgeLineOnly", 12, 30, { 0 } },
                    LinesCase { "emptyExtentHasNoLine", 0, 28, {} },
                    LinesCase { "spacingThatIsNotPositiveHasNoLine", 100, 0, {} }),
    CaseName());

TEST(GridStyles, eachGridKeepsItsOwnSpacingAndFade)
{
    const GridStyle stage = GridStyle::onboarding();
    const GridStyle welcome = GridStyle::welcome();
    EXPECT_EQ(stage.spacing, 28);
    EXPECT_EQ(welcome.spacing, 30);
    // QColor::name() gives lowercase #rrggbb without alpha, so opacity is not compared here.
    EXPECT_EQ(stage.centreColor.name(), QStringLiteral("#192126"));
    EXPECT_EQ(welcome.edgeColor.name(), QStringLiteral("#070a0b"));
    EXPECT_EQ(welcome.maskCentre, QPointF(0.5, 0.4));
    EXPECT_EQ(stage.maskEnd, 480);
}

struct DemoCase {
    const char *name;
    QSizeF region;
    // 0 is collapsed and 1 expanded; rows that pass false or true rely on the conversion to these
    // values. Values between and slightly above are valid too.
    double expansion;
    double callWidth;
    double videoHeight;
    double mockWidth;
    double mockTop;
    double mockHeight;
};

class DemoLayout : public testing::TestWithParam<DemoCase> { };

TEST_P(DemoLayout, placesTheCallTheMockAndTheCaption)
{
    const DemoCase &row = GetParam();
    const DemoGeometry geometry = demoGeometry(row.region, row.expansion);
    EXPECT_DOUBLE_EQ(geometry.callWidth, row.callWidth);
    EXPECT_DOUBLE_EQ(geometry.videoHeight, row.videoHeight);
    EXPECT_DOUBLE_EQ(geometry.mockWidth, row.mockWidth);
    EXPECT_DOUBLE_EQ(geometry.mockHeight, row.mockHeight);
    // The geometry holds the mock's centre, so its top edge is worked out as centre minus half the
    // height.
    EXPECT_DOUBLE_EQ(geometry.mockCentreY - geometry.mockHeight / 2, row.mockTop);
    // For a region 690 high with a 248.4 video this is 189.75 + 124.2 + 34 = 347.95.
    EXPECT_DOUBLE_EQ(geometry.callCentreY, 0.275 * row.region.height() + row.videoHeight / 2 + 34);
    EXPECT_DOUBLE_EQ(geometry.captionCentreY, 0.89 * row.region.height());
}

// The expected call width is the region width less 48, and the mock is 26 narrower: 672 gives 624
// and 598. At width 40 both stop at 0 instead of going negative. The mock's top is 0.165 of the
// region height, and its height is 110 + 160 x expansion, so 0.5 gives 190 and 1.01 gives 271.6,
// with no cap at 1.
INSTANTIATE_TEST_SUITE_P(
    Regions, DemoLayout,
    testing::Values(
        // 0.36 x 690 = 248.4 is lower than 0.46 x 624 = 287.04.
        DemoCase {
            "lowRegionCapsTheVideoByHeight", { 672, 690 }, false, 624, 248.4, 598, 113.85, 110 },
        // 0.46 x 252 = 115.92 is lower than 0.36 x 690.
        DemoCase {
            "narrowRegionCapsTheVideoByWidth", { 300, 690 }, false, 252, 115.92, 226, 113.85, 110 },
        DemoCase { "expandedKeepsTheTopEdgeAndGrowsDown",
                   { 672, 690 },
                   true,
                   624,
                   248.4,
                   598,
                   113.85,
                   270 },
        // Half-way through a change the mock is half-way between its
        // heights; the top edge never moves.
        DemoCase {
            "halfWayChangeKeepsTheTopEdge", { 672, 690 }, 0.5, 624, 248.4, 598, 113.85, 190 },
        // The spring carries the mock a little past its expanded height.
        DemoCase { "springOvershootGrowsPastTheExpandedHeight",
                   { 672, 690 },
                   1.01,
                   624,
                   248.4,
                   598,
                   113.85,
                   271.6 },
        DemoCase {
            "regionNarrowerThanTheInsetsGivesEmptyWidths", { 40, 400 }, false, 0, 0, 0, 66, 110 }),
    CaseName());

// The mock grows by 160 while its top edge stays put, so its centre moves down by half of that.
TEST(DemoLayout, expandingMovesTheMockCentreEightyDown)
{
    const QSizeF region(600, 700);
    EXPECT_DOUBLE_EQ(
        demoGeometry(region, true).mockCentreY - demoGeometry(region, false).mockCentreY, 80);
}

} // namespace

/*
 * Checks how a size in points and a screen scale become a screenshot's pixel size, one table row
 * per test.
 */
#include "capture/screen/ScreenshotSize.h"

#include "CaseName.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    QSizeF points;
    double scale;
    QSize pixels;
};

class ScreenshotSizeTest : public testing::TestWithParam<Case> { };

TEST_P(ScreenshotSizeTest, pixelSize)
{
    EXPECT_EQ(screenshotPixelSize(GetParam().points, GetParam().scale), GetParam().pixels);
}

// The first row is 2880 x 1800 in screen pixels, so the width shrinks to 1600 and the height to
// 1800 * 1600 / 2880 = 1000.
INSTANTIATE_TEST_SUITE_P(
    Rule, ScreenshotSizeTest,
    testing::Values(
        Case { "a large sharp display is brought down to 1600 wide",
               { 1440, 900 },
               2,
               { 1600, 1000 } },
        Case { "a small sharp window keeps the screen's pixels", { 400, 300 }, 2, { 800, 600 } },
        Case { "a sliver keeps at least 2 pixels", { 3000, 1 }, 1, { 1600, 2 } },
        Case { "the longer side may be the height", { 900, 2000 }, 1, { 720, 1600 } },
        Case { "never sharper than the screen", { 1000, 500 }, 1, { 1000, 500 } }),
    CaseName());

} // namespace

/*
 * Checks the welcome spring's position at chosen seconds against low and high bounds and for a
 * steady rise, then checks both easing curves by progress, so time is in seconds in the first two
 * tests and a fraction from 0 to 1 in the last.
 */
#include "guide/welcome/Spring.h"
#include "guide/common/EaseInOut.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Spring, theWelcomeSpringRisesPassesItsEndByAHairAndSettles)
{
    struct Case {
        const char *name;
        double seconds;
        double low;
        double high;
    };
    for (const Case &c : std::vector<Case> {
             { "released at rest at its start", 0, 0, 0 },
             { "barely moved in the first 20 ms", 0.02, 0, 0.02 },
             { "about half-way after a fifth of a second", 0.2, 0.45, 0.55 },
             // Damping 0.9 passes the end by exp(-pi 0.9 / sqrt(0.19)), about 0.15 %.
             { "passes its end by about 0.15 % at its peak", 0.92, 1.001, 1.002 },
             { "back within 0.05 % when the change ends", 1.2, 1, 1.0005 },
         }) {
        const double position = welcomeSpring.position(c.seconds);
        EXPECT_GE(position, c.low) << c.name;
        EXPECT_LE(position, c.high) << c.name;
    }
}

TEST(Spring, risesWithoutTurningBackBeforeItsPeak)
{
    double last = 0;
    // Stops at 900 ms because the peak lies near 920 ms; past it the position falls back towards 1
    // and the strict comparison would fail.
    for (int ms = 10; ms <= 900; ms += 10) {
        const double position = welcomeSpring.position(ms / 1000.0);
        EXPECT_GT(position, last) << ms << " ms";
        last = position;
    }
}

TEST(Spring, curvesStartAtZeroAndLandExactlyOnTheirEnd)
{
    for (const QEasingCurve &curve : { welcomeSpringCurve(), easeInOut() }) {
        EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
        // At 1.2 s the spring may still be up to 0.05 % past its end, so the curve has to bring
        // its last value to 1 itself.
        EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1);
    }
    // Ease-in-out: slow at both ends, symmetric about the middle.
    const QEasingCurve ease = easeInOut();
    EXPECT_NEAR(ease.valueForProgress(0.5), 0.5, 1e-3);
    EXPECT_LT(ease.valueForProgress(0.1), 0.05);
    EXPECT_NEAR(ease.valueForProgress(0.25) + ease.valueForProgress(0.75), 1, 1e-3);
}

} // namespace

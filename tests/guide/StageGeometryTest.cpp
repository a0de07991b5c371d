/*
 * Pins the sizes worked out from a stage's size and its expansion: the video height is the smaller
 * of a width term and a height term, and the floor of 100 lifts the height term alone.
 */
#include "guide/rehearsal/StageGeometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StageGeometry, sizesTheReplicaAndTheCallFromTheStage)
{
    struct Case {
        const char *name;
        QSizeF stage;
        // The table's false and true become 0 and 1. Between them the height set aside blends from
        // 112 to 382: at 0.5 it is 247, so a stage 600 high leaves 600 - 247 - 125 = 228.
        double expansion;
        double videoHeight;
    };
    for (const Case &c : std::vector<Case> {
             { "wide and tall: the width term wins", { 671, 900 }, false, (671 - 70) * 0.5 / 0.92 },
             { "low stage: the height term wins", { 671, 500 }, false, 500 - 112 - 125 },
             { "expanded takes the answer page's height", { 671, 700 }, true, 700 - 382 - 125 },
             { "too low: the floor of 100 holds", { 671, 300 }, true, 100 },
             { "half-way open: half the answer page's height",
               { 671, 600 },
               0.5,
               600 - (112 + 382) / 2.0 - 125 },
             { "narrower than 254: the width term goes below the floor",
               { 240, 300 },
               true,
               (240 - 70) * 0.5 / 0.92 },
             { "exactly 254 wide meets the floor", { 254, 300 }, true, 100 },
         }) {
        const StageGeometry geometry = stageGeometry(c.stage, c.expansion);
        EXPECT_NEAR(geometry.videoHeight, c.videoHeight, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(geometry.replicaWidth, c.stage.width() - 64) << c.name;
        EXPECT_DOUBLE_EQ(geometry.callWidth, c.stage.width() - 40) << c.name;
    }
}

} // namespace

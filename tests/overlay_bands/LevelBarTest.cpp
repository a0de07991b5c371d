/*
 * Takes one LevelBar through a chain of changes and after each compares its pixels with those of a
 * bar built on the spot with the same direction, size and level. Both are children of one themed
 * root, so they draw under the same scheme.
 */
#include "overlay/transcript/LevelBar.h"

#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <functional>

namespace {

// A bar keeps the drawings it made; after any change of its look it draws
// as a bar that never drew before.
TEST(LevelBarTest, DrawsAsANewBarAfterEachChangeOfLevelSchemeDirectionAndSize)
{
    QWidget root;
    Theme::apply(&root, ColorScheme::dark);
    root.resize(200, 40);
    auto *bar = new LevelBar(&root);
    bar->resize(36, 6);
    root.show();

    struct Step {
        const char *name;
        std::function<void()> change;
    };
    // The steps build on each other, so their order counts: 300 comes back after 700, and the
    // widening meets a bar at 450, right to left, in the light scheme.
    const Step steps[] = {
        { "a level", [&] { bar->setLevel(300); } },
        { "a higher level", [&] { bar->setLevel(700); } },
        { "the first level again", [&] { bar->setLevel(300); } },
        { "full", [&] { bar->setLevel(LevelBar::steps); } },
        { "the light scheme", [&] { Theme::apply(&root, ColorScheme::light); } },
        { "right to left", [&] { bar->setLayoutDirection(Qt::RightToLeft); } },
        { "a level right to left", [&] { bar->setLevel(450); } },
        { "wider", [&] { bar->resize(50, 6); } },
        { "empty", [&] { bar->setLevel(0); } },
    };
    for (const Step &step : steps) {
        step.change();
        const QImage drawn = bar->grab().toImage();
        LevelBar fresh(&root);
        fresh.setLayoutDirection(bar->layoutDirection());
        fresh.resize(bar->size());
        fresh.setLevel(bar->level());
        EXPECT_EQ(drawn, fresh.grab().toImage()) << "after " << step.name;
    }
}

} // namespace

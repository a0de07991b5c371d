// The answer's activity bar: the Fusion style's indeterminate bar, drawn by
// the bar itself so it repaints only when its stripes move a step.

#include "overlay/answer/ActivityBar.h"
#include "async/VirtualClock.h"
#include "kit/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace {

void settle()
{
    for (int round = 0; round < 4; ++round)
        QApplication::processEvents();
}

// A shown window holding the bar at the size the answer area gives it.
struct Shown {
    explicit Shown(bool reduceMotion) : bar(new ActivityBar(reduceMotion, &root))
    {
        Theme::apply(&root, ColorScheme::dark);
        bar->setFixedSize(28, 4);
        bar->setClock(clock);
        bar->installEventFilter(&paints);
        root.resize(60, 20);
        root.show();
        settle();
        paints.count = 0;
    }
    // The motion waits on this clock: it ends once the bar is hidden and the
    // clock reaches its next wake, before the clock goes.
    ~Shown()
    {
        bar->hide();
        clock.advance(1);
    }

    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++count;
            return false;
        }
    };

    VirtualClock clock;
    QWidget root;
    ActivityBar *bar;
    Paints paints;
};

// Over a second with nothing else to paint, the stripes move a step every
// 250 ms, 6 pixels at a time: four paints where the style would paint at
// every frame. With reduced motion they stand still and nothing repaints.
TEST(ActivityBarTest, StepsFourTimesASecondAndStandsStillWithReducedMotion)
{
    const struct {
        const char *name;
        bool reduceMotion;
        int paints;
        std::vector<int> offsets;
    } cases[] = {
        { "motion", false, 4, { 0, 6, 12, 18, 2 } },
        { "reduced motion", true, 0, { 0 } },
    };
    for (const auto &row : cases) {
        Shown shown(row.reduceMotion);
        std::vector<int> offsets { shown.bar->offset() };
        for (int tick = 0; tick < 105; ++tick) {
            shown.clock.advance(0.01);
            settle();
            if (shown.bar->offset() != offsets.back())
                offsets.push_back(shown.bar->offset());
        }
        EXPECT_EQ(shown.paints.count, row.paints) << row.name;
        EXPECT_EQ(offsets, row.offsets) << row.name;
    }
}

TEST(ActivityBarTest, AHiddenBarNeitherMovesNorPaints)
{
    Shown shown(false);
    shown.bar->hide();
    shown.clock.advance(1);
    settle();
    EXPECT_EQ(shown.paints.count, 0);
    EXPECT_EQ(shown.clock.pendingSleepers(), 0u) << "the motion still waits";
}

// Its drawing is the style's own at the start of the motion, in both
// schemes and both directions.
TEST(ActivityBarTest, DrawsWhatTheFusionStyleDrawsForAnIndeterminateBar)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ASSERT_TRUE(fusion);
    for (const ColorScheme scheme : { ColorScheme::dark, ColorScheme::light }) {
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
            QWidget root;
            Theme::apply(&root, scheme);
            root.setLayoutDirection(direction);
            root.setAttribute(Qt::WA_TranslucentBackground);
            auto *styled = new QProgressBar(&root);
            styled->setStyle(fusion.get());
            styled->setRange(0, 0);
            styled->setTextVisible(false);
            styled->setGeometry(0, 0, 28, 4);
            auto *own = new ActivityBar(true, &root);
            own->setGeometry(0, 10, 28, 4);
            root.resize(40, 20);
            // Only the style's first paint is sure to be at its motion's
            // start: that paint starts the motion, and once the event loop
            // has run a frame's time later, as showing the window may on a
            // busy machine, the stripes are a step on.
            const QImage expected = styled->grab().toImage();
            root.show();
            settle();
            EXPECT_EQ(own->grab().toImage(), expected)
                << toString(scheme).toStdString() << (direction == Qt::RightToLeft ? " rtl" : "");
        }
    }
}

} // namespace

// The thin scroll bar lies over the content it scrolls: a growing answer
// changes its range with every new line, and in a translucent window each
// pixel the bar repaints repaints the content under it too.

#include "kit/ThinScrollBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>

#include <functional>

namespace {

// Everything the bar paints while it watches.
class PaintWatch : public QObject {
public:
    // The filter sees each event before the widget does. Qt drops it when the watch is destroyed,
    // so a watch may go before its widget.
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }

    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            // The region is what the event asks to have repainted, summed over all paints since
            // the watch began.
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        // False passes the event on, so the bar still paints as usual while it is watched.
        return false;
    }
};

// Builds the style option from the bar's public getters and asks the bar's style where the thumb
// lies, so the expected place does not depend on what the bar repaints.
QRect thumbOf(const ThinScrollBar &bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    option.subControls = QStyle::SC_All;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       &bar);
}

// Whether `region` holds every pixel of `rect`.
bool covers(const QRegion &region, const QRect &rect)
{
    // Nothing of the rectangle is left once the region is taken away. An empty rectangle passes
    // too, which is why the test first asserts that the thumb is not empty.
    return (QRegion(rect) - region).isEmpty();
}

void settle()
{
    // Handling one event can post another, such as a repaint after a change, so one pass might
    // leave work behind.
    for (int round = 0; round < 4; ++round)
        QApplication::processEvents();
}

} // namespace

TEST(ThinScrollBar, ANewRangeOrValueRepaintsTheThumbsOldAndNewPlaceOrNothing)
{
    // For a thumb sized by the page's share of the range, 300 of 1300 over 300 pixels is about 69
    // pixels, and 300 of 1301 is still about 69. A maximum of 3000 brings it down to about 27.
    const struct {
        const char *name;
        std::function<void(ThinScrollBar &)> change;
        bool moves;
    } cases[] = {
        { "a range a little longer keeps the thumb's pixels",
          [](ThinScrollBar &bar) { bar.setMaximum(bar.maximum() + 1); }, false },
        { "a range much longer shortens the thumb",
          [](ThinScrollBar &bar) { bar.setMaximum(bar.maximum() * 3); }, true },
        { "a new value moves the thumb", [](ThinScrollBar &bar) { bar.setValue(400); }, true },
        { "the same value again", [](ThinScrollBar &bar) { bar.setValue(bar.value()); }, false },
    };
    for (const auto &row : cases) {
        QWidget root;
        root.resize(40, 300);
        auto *bar = new ThinScrollBar(&root);
        bar->setGeometry(30, 0, ThinScrollBar::thickness, 300);
        bar->setRange(0, 1000);
        bar->setPageStep(300);
        root.show();
        settle();
        const QRect before = thumbOf(*bar);
        ASSERT_FALSE(before.isEmpty()) << row.name;
        // The watch starts after the bar has been shown and settled; otherwise the first full
        // paint would count as a result of the change.
        PaintWatch watch(bar);
        row.change(*bar);
        settle();
        const QRect after = thumbOf(*bar);
        EXPECT_EQ(after != before, row.moves) << row.name;
        if (!row.moves) {
            EXPECT_EQ(watch.paints, 0) << row.name;
            continue;
        }
        // Both places have to arrive in a single paint event. The next checks bound its region
        // from both sides: it must hold the old and the new thumb, and nothing besides.
        EXPECT_EQ(watch.paints, 1) << row.name;
        EXPECT_TRUE(covers(watch.painted, before)) << row.name << ": the old thumb stays drawn";
        EXPECT_TRUE(covers(watch.painted, after)) << row.name << ": the new thumb is not drawn";
        EXPECT_TRUE((watch.painted - QRegion(before).united(after)).isEmpty())
            << row.name << ": painted beyond the thumb's two places";
    }
}

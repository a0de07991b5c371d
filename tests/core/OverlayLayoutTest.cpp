/*
 * Checks how an overlay frame is placed on one or more screens, along with the panel's visibility
 * state and the sharing type set on its window. Coordinates start at the bottom left and y grows
 * upwards, so the top edge of a frame is y + height. The layout functions take a frame and a
 * screen list and return a new frame, so most cases are plain tables of input and expected
 * rectangle. A move that starts from no known screen must give the same kind of result as fit,
 * which ties the two tables together.
 */
#include "OverlayLayout.h"
#include "AssistantPresentation.h"
#include "QtPrinters.h"
#include "WindowCaptureExclusion.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScreenRect and not move into the unnamed one below.
void PrintTo(const ScreenRect &r, std::ostream *out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

const ScreenRect laptop { 0, 0, 1440, 900 };
// Shares the edge x = 1440 with laptop, with no gap or overlap. Both bottoms are at y = 0, but
// this screen is 180 taller.
const ScreenRect rightOfLaptop { 1440, 0, 1920, 1080 };

} // namespace

TEST(AssistantPresentation, startsHiddenWithTheStoredRequest)
{
    AssistantPresentation presentation;
    EXPECT_FALSE(presentation.panelVisible());
    EXPECT_EQ(presentation.exclusion(), AssistantPresentation::Exclusion::off);

    // The request and the panel are independent: asking for exclusion changes the reported state
    // but must not open the panel.
    presentation.requestExclusion(true);
    EXPECT_EQ(presentation.exclusion(), AssistantPresentation::Exclusion::requestedUnverified);
    EXPECT_TRUE(presentation.exclusionRequested());
    EXPECT_FALSE(presentation.panelVisible());

    EXPECT_EQ(presentation, AssistantPresentation(true));
    presentation.show();
    EXPECT_TRUE(presentation.panelVisible());
    presentation.toggle();
    EXPECT_FALSE(presentation.panelVisible());
    // This toggle shows the panel again, so the hide that follows has something to undo.
    presentation.toggle();
    presentation.hide();
    EXPECT_FALSE(presentation.panelVisible());
    presentation.requestExclusion(false);
    EXPECT_EQ(presentation, AssistantPresentation());
}

TEST(AssistantPresentation, exclusionReadsOnlyItsExactStringValues)
{
    // Converting to a string and back must give the same value for each listed exclusion, so a new
    // value needs both directions.
    for (auto exclusion : allExclusions)
        EXPECT_EQ(exclusionFromString(toString(exclusion)), exclusion);
    for (const QString &text : { QString(), QStringLiteral("Off"),
                                 QStringLiteral("requestedunverified"), QStringLiteral(" off") })
        EXPECT_EQ(exclusionFromString(text), std::nullopt) << text.toStdString();
}

TEST(OverlayLayout, heightAddsAnswerAndDetails)
{
    // The parts add up independently: 112 for the base, 320 more for the answer and 176 more for
    // the details, so both together give 112 + 320 + 176 = 608.
    EXPECT_EQ(OverlayLayout::height(false, false), 112);
    EXPECT_EQ(OverlayLayout::height(true, false), 432);
    EXPECT_EQ(OverlayLayout::height(false, true), 288);
    EXPECT_EQ(OverlayLayout::height(true, true), 608);
}

TEST(OverlayLayout, fit)
{
    struct Case {
        const char *name;
        ScreenRect frame;
        QList<ScreenRect> screens;
        ScreenRect expected;
    };
    // Size is settled before position: width is held to 480..760 and height to at least 112, but
    // the screen's own size wins, so a 400 wide screen gives 400. The frame is then pushed inside:
    // 1200 + 600 passes 1440, so x becomes 1440 - 600 = 840. The screen with the largest overlap
    // is used. For a frame spanning 700..1300 over an edge at 1000, both parts are 300 wide, so
    // centre distance decides, then list order.
    const std::vector<Case> cases {
        { "no screens leave the frame as given", { 5, 6, 10, 20 }, {}, { 5, 6, 10, 20 } },
        { "small frame grows to the minimum size",
          { 100, 100, 300, 50 },
          { laptop },
          { 100, 100, 480, 112 } },
        { "huge frame shrinks to the maximum width and the screen height",
          { 100, 100, 1000, 2000 },
          { laptop },
          { 100, 0, 760, 900 } },
        { "narrow screen gives its whole width",
          { 0, 0, 600, 112 },
          { { 0, 0, 400, 800 } },
          { 0, 0, 400, 112 } },
        { "frame hanging off the top-right corner is pulled in",
          { 1200, 850, 600, 112 },
          { laptop },
          { 840, 788, 600, 112 } },
        { "screen holding the larger part wins",
          { 1000, 100, 600, 112 },
          { laptop, rightOfLaptop },
          { 840, 100, 600, 112 } },
        { "equal parts: the screen whose centre is nearer wins",
          { 700, 100, 600, 112 },
          { { 0, 0, 1000, 900 }, { 1000, 0, 1000, 400 } },
          { 1000, 100, 600, 112 } },
        { "equal parts and distances: the earlier screen wins",
          { 700, 100, 600, 112 },
          { { 0, 0, 1000, 900 }, { 1000, 0, 1000, 900 } },
          { 400, 100, 600, 112 } },
        { "frame outside every screen goes into the nearest",
          { 5000, 100, 600, 112 },
          { laptop, rightOfLaptop },
          { 2760, 100, 600, 112 } },
        { "touching an edge counts as no overlap",
          { 1440, 900, 600, 112 },
          { laptop, { 0, 900, 1440, 900 } },
          { 840, 900, 600, 112 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OverlayLayout::fit(c.frame, c.screens), c.expected);
    }
}

TEST(OverlayLayout, resizedKeepsTheTopEdgeUntilTheScreenEnds)
{
    // The top edge is 700 + 112 = 812. Keeping it at the new height gives y = 812 - 432 = 380, and
    // the third check shrinks the frame back to 700.
    EXPECT_EQ(OverlayLayout::resized({ 100, 700, 600, 112 }, 432, { laptop }),
              (ScreenRect { 100, 380, 600, 432 }));
    // Here the top is 312, and 312 - 432 = -120 would fall below the screen. The frame stops at y
    // = 0, so its top edge rises to 432.
    EXPECT_EQ(OverlayLayout::resized({ 100, 200, 600, 112 }, 432, { laptop }),
              (ScreenRect { 100, 0, 600, 432 }));
    EXPECT_EQ(OverlayLayout::resized({ 100, 380, 600, 432 }, 112, { laptop }),
              (ScreenRect { 100, 700, 600, 112 }));
}

TEST(OverlayLayout, moved)
{
    const ScreenRect left { 0, 0, 1000, 900 };
    const ScreenRect middle { 1000, 0, 1000, 900 };
    const ScreenRect right { 2000, 0, 1000, 900 };
    const ScreenRect above { 0, 900, 1440, 900 };
    struct Case {
        const char *name;
        ScreenRect frame;
        double dx;
        double dy;
        QList<ScreenRect> screens;
        ScreenRect expected;
    };
    // A step that would leave the current screen either stops at the edge or jumps to a neighbour
    // in that direction, provided the neighbour spans the frame's centre on the other axis. At y =
    // 300 the centre is at 356, so a neighbour starting at 500 is not reached. The jump lands
    // flush with the facing edge, and the other axis is clamped: 780 + 112 passes a top of 880,
    // giving y = 768. In the shared-edge case the centre is at x = 1000, which counts as middle,
    // hence the jump to 2000.
    const std::vector<Case> cases {
        { "within one screen it is a plain offset",
          { 100, 100, 600, 112 },
          24,
          -24,
          { laptop },
          { 124, 76, 600, 112 } },
        { "the outer edge of the desktop stops it",
          { 840, 100, 600, 112 },
          24,
          0,
          { laptop },
          { 840, 100, 600, 112 } },
        { "crossing to the screen on the right snaps to its left edge",
          { 840, 300, 600, 112 },
          24,
          0,
          { laptop, rightOfLaptop },
          { 1440, 300, 600, 112 } },
        { "a neighbour not reaching the centre's height leaves it at the edge",
          { 840, 300, 600, 112 },
          24,
          0,
          { laptop, { 1440, 500, 1920, 1080 } },
          { 840, 300, 600, 112 } },
        { "crossing left snaps to the neighbour's right edge",
          { 1440, 300, 600, 112 },
          -96,
          0,
          { laptop, rightOfLaptop },
          { 840, 300, 600, 112 } },
        { "crossing up snaps to the bottom of the screen above",
          { 100, 788, 600, 112 },
          0,
          24,
          { laptop, above },
          { 100, 900, 600, 112 } },
        { "snapped frame is clamped into its new screen",
          { 840, 780, 600, 112 },
          24,
          0,
          { laptop, { 1440, 400, 1920, 480 } },
          { 1440, 768, 600, 112 } },
        { "a centre on a shared edge belongs to the screen starting there",
          { 700, 300, 600, 112 },
          24,
          0,
          { left, middle, right },
          { 2000, 300, 600, 112 } },
        { "no screen holding the centre falls back to fit",
          { -900, 300, 600, 112 },
          24,
          0,
          { laptop },
          { 0, 300, 600, 112 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OverlayLayout::moved(c.frame, c.dx, c.dy, c.screens), c.expected);
    }
}

namespace {

class RecordingWindow : public CaptureExcludableWindow {
public:
    void setSharingType(WindowSharingType type) override { sharingType = type; }
    // Starts at a value that neither call in the test below should leave behind, so a changed
    // value proves that apply wrote to the window.
    WindowSharingType sharingType = WindowSharingType::readWrite;
};

} // namespace

TEST(WindowCaptureExclusion, excludesOrSharesReadOnlyAndSaysHowFarItReaches)
{
    RecordingWindow window;
    EXPECT_EQ(WindowCaptureExclusion::apply(true, window), CaptureExclusionOutcome::ownCaptureOnly);
    EXPECT_EQ(window.sharingType, WindowSharingType::none);

    // Declining exclusion is still an action: the window must go from readWrite to readOnly and
    // not be left as it was.
    RecordingWindow readWrite;
    EXPECT_EQ(WindowCaptureExclusion::apply(false, readWrite),
              CaptureExclusionOutcome::notRequested);
    EXPECT_EQ(readWrite.sharingType, WindowSharingType::readOnly);
}

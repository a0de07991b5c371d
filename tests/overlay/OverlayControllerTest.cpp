/*
 * Checks where an OverlayController puts its panel, what it writes to the settings and which
 * interactions it reports, with a fake window in place of the window system. make() gives the fake
 * its screens, hands it to a controller and keeps a raw pointer, so a case can drive either side
 * and then read the frame, the log and the saved text. A frame to be restored has to be in the
 * settings before make(), because the controller places the panel during construction. The
 * expected numbers come from keeping the panel inside a screen's work area.
 */
#include "CaseName.h"
#include "FakeOverlayWindow.h"
#include "GeometryPrinters.h"
#include "ModelFixture.h"

#include "overlay/panel/OverlayController.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace {

// QRect takes x, y, width and height, so this area ends at x 1440 and y 900, both exclusive. A 600
// by 112 panel fits with its top left from (0, 25) to (840, 788). The right screen begins exactly
// at x 1440, so the two meet without a gap.
const OverlayScreen left { QStringLiteral("L"), QRect(0, 25, 1440, 875) };
const OverlayScreen right { QStringLiteral("R"), QRect(1440, 0, 1920, 1080) };

QString key(const QString &screen)
{
    return QStringLiteral("overlay.v2.frame.") + screen;
}

class OverlayControllerTest : public testing::Test {
protected:
    // The screens are set before the controller exists, since its constructor already reads them.
    // onInteraction is attached afterwards, so a report made during construction isn't recorded.
    OverlayController &make(QList<OverlayScreen> screens, bool preview = false)
    {
        auto window = std::make_unique<FakeOverlayWindow>();
        window->connected = std::move(screens);
        // Taken before ownership moves into the controller, and valid as long as that controller
        // lives. The local unique_ptr hides the member, hence this->.
        this->window = window.get();
        controller = std::make_unique<OverlayController>(std::move(window), *fixture.settings,
                                                         model.get(), preview);
        controller->onInteraction = [this](const QString &interaction) {
            interactions.append(interaction);
            // Logged among the window's own calls, so a test can check when the report comes
            // relative to them.
            this->window->calls.append(QStringLiteral("report ") + interaction);
        };
        return *controller;
    }

    QString saved(const QString &screen) const
    {
        return fixture.settings->value(key(screen)).toString();
    }

    // Matches "overlay." anywhere in a key, so it also catches overlay entries that key() doesn't
    // build.
    QStringList frameKeys() const
    {
        return fixture.settings->allKeys().filter(QStringLiteral("overlay."));
    }

    // Members are destroyed from last to first, so a controller still held here goes before the
    // model and the settings it was given.
    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    FakeOverlayWindow *window = nullptr;
    std::unique_ptr<OverlayController> controller;
    QStringList interactions;
};

// With nothing saved, x is 1440 - 600 - 24 = 816 and y is 25 + 24 = 49. The chosen frame is stored
// at once, while the window is still hidden.
TEST_F(OverlayControllerTest, FirstPlacementIsTwentyFourInFromTheTopRightOfTheWorkArea)
{
    make({ left });

    EXPECT_EQ(window->frame(), QRect(816, 49, 600, 112));
    EXPECT_EQ(saved(QStringLiteral("L")), QStringLiteral("816,49,600,112"));
    EXPECT_FALSE(window->visible);
}

struct SavedFrameCase {
    std::string name;
    QString text;
    QRect expected;
};

class SavedFrame : public OverlayControllerTest,
                   public testing::WithParamInterface<SavedFrameCase> { };

TEST_P(SavedFrame, IsRestoredInsideTheMainScreen)
{
    fixture.settings->setValue(key(QStringLiteral("L")), GetParam().text);
    make({ left });

    EXPECT_EQ(window->frame(), GetParam().expected);
}

// At the corner, 1200 + 600 passes 1440, so x becomes 840, and 800 + 112 passes 900, so y becomes
// 788. The 300 by 50 frame keeps its bottom edge at 250 while it grows, so y is 250 - 112 = 138.
// Unparsable text ends as the smallest panel at the area's corner, not at the default place (816,
// 49).
INSTANTIATE_TEST_SUITE_P(
    Frames, SavedFrame,
    testing::Values(SavedFrameCase { "frame inside the screen is kept", "100,200,640,112",
                                     QRect(100, 200, 640, 112) },
                    SavedFrameCase { "frame hanging off the corner is pulled back",
                                     "1200,800,600,112", QRect(840, 788, 600, 112) },
                    SavedFrameCase { "frame under the top panel is pushed below it",
                                     "100,0,600,112", QRect(100, 25, 600, 112) },
                    SavedFrameCase { "too small frame grows upwards to the smallest panel",
                                     "100,200,300,50", QRect(100, 138, 480, 112) },
                    SavedFrameCase { "too wide frame shrinks to the widest panel", "0,100,1000,112",
                                     QRect(0, 100, 760, 112) },
                    SavedFrameCase { "unparsable text gives the smallest panel by the origin",
                                     "garbage", QRect(0, 25, 480, 112) },
                    SavedFrameCase { "negative size counts as unparsable", "10,10,-5,20",
                                     QRect(0, 25, 480, 112) },
                    SavedFrameCase { "frame off every screen comes onto the nearest",
                                     "-3000,-3000,600,112", QRect(0, 25, 600, 112) }),
    CaseName());

// dy counts upwards while y in a QPoint counts downwards, so a move changes y by -dy. screen names
// the entry that must hold the frame afterwards.
struct MoveCase {
    std::string name;
    QPoint start;
    double dx;
    double dy;
    QPoint expected;
    QString screen;
};

class KeyboardMove : public OverlayControllerTest, public testing::WithParamInterface<MoveCase> { };

TEST_P(KeyboardMove, AcrossTwoScreensIsSavedAndReportedOnce)
{
    const MoveCase &row = GetParam();
    // Stored under L even when the start lies on the right screen, because the restore looks under
    // the main screen's name.
    fixture.settings->setValue(
        key(QStringLiteral("L")),
        QStringLiteral("%1,%2,600,112").arg(row.start.x()).arg(row.start.y()));
    make({ left, right });
    ASSERT_EQ(window->frame().topLeft(), row.start);

    controller->move(row.dx, row.dy);

    EXPECT_EQ(window->frame(), QRect(row.expected, QSize(600, 112)));
    EXPECT_EQ(saved(row.screen),
              QStringLiteral("%1,%2,600,112").arg(row.expected.x()).arg(row.expected.y()));
    EXPECT_EQ(interactions, QStringList { QStringLiteral("move") });
}

// A step across the shared edge lands flush, whatever its size: from x 840, 24 more would put the
// right side at 1464, past 1440, so the panel goes to x 1440. Going back gives 1440 - 600 = 840.
// With no neighbour the edge stops it, at x 0 or at 3360 - 600 = 2760. Down from 900 by 96 would
// be 996, but the right screen allows 1080 - 112 = 968.
INSTANTIATE_TEST_SUITE_P(
    Moves, KeyboardMove,
    testing::Values(
        MoveCase { "step right within the left screen", { 100, 100 }, 24, 0, { 124, 100 }, "L" },
        MoveCase { "shift step right", { 100, 100 }, 96, 0, { 196, 100 }, "L" },
        MoveCase { "positive dy moves up", { 100, 100 }, 0, 24, { 100, 76 }, "L" },
        MoveCase { "shift step down", { 100, 100 }, 0, -96, { 100, 196 }, "L" },
        MoveCase { "up stops under the top panel", { 100, 40 }, 0, 24, { 100, 25 }, "L" },
        MoveCase { "right over the edge continues flush on the right screen",
                   { 840, 400 },
                   24,
                   0,
                   { 1440, 400 },
                   "R" },
        MoveCase {
            "shift step over the edge lands flush too", { 800, 400 }, 96, 0, { 1440, 400 }, "R" },
        MoveCase { "left from the right screen lands flush on the left one",
                   { 1440, 400 },
                   -24,
                   0,
                   { 840, 400 },
                   "L" },
        MoveCase { "left at the desktop's left edge stays", { 0, 400 }, -24, 0, { 0, 400 }, "L" },
        MoveCase {
            "right at the desktop's right edge stays", { 2760, 400 }, 24, 0, { 2760, 400 }, "R" },
        MoveCase { "down on the right screen below the left one's bottom",
                   { 2000, 900 },
                   0,
                   -96,
                   { 2000, 968 },
                   "R" }),
    CaseName());

// The frame is saved under L but lies on the right screen. Once that is gone, x becomes 1440 - 600
// = 840, while y 500 already fits.
TEST_F(OverlayControllerTest, RemovedScreenBringsThePanelOntoTheRemainingOne)
{
    fixture.settings->setValue(key(QStringLiteral("L")), QStringLiteral("2000,500,600,112"));
    make({ left, right });
    const QString savedOnRight = saved(QStringLiteral("R"));
    interactions.clear();

    window->setScreens({ left });

    EXPECT_EQ(window->frame(), QRect(840, 500, 600, 112));
    EXPECT_TRUE(interactions.isEmpty());
    EXPECT_EQ(saved(QStringLiteral("R")), savedOnRight);
}

// At first 780 + 112 = 892 fits within 900. The area then ends at 25 + 800 = 825, so y becomes 825
// - 112 = 713.
TEST_F(OverlayControllerTest, ChangedWorkAreaPullsThePanelInside)
{
    fixture.settings->setValue(key(QStringLiteral("L")), QStringLiteral("800,780,600,112"));
    make({ left });

    window->setScreens({ { QStringLiteral("L"), QRect(0, 25, 1440, 800) } });

    EXPECT_EQ(window->frame(), QRect(800, 713, 600, 112));
}

// Window systems that report moves after they happen (X11) must not make the
// controller's own frame changes look like the user's.
class LateReports : public OverlayControllerTest, public testing::WithParamInterface<bool> { };

TEST_P(LateReports, KeyboardMoveIsReportedOnce)
{
    make({ left });
    window->reportsLater = GetParam();
    interactions.clear();

    controller->move(-24, 0);
    window->deliverMoves();

    EXPECT_EQ(interactions, QStringList { QStringLiteral("move") });
    EXPECT_EQ(saved(QStringLiteral("L")), QStringLiteral("792,49,600,112"));
}

// Here the move starts at the window, so the controller has to take it as the user's. x 1700 lies
// beyond 1440, hence the entry under R.
TEST_P(LateReports, DragIsSavedAndReported)
{
    make({ left, right });
    window->reportsLater = GetParam();
    interactions.clear();

    window->drag({ 1700, 300 });
    window->deliverMoves();

    EXPECT_EQ(interactions, QStringList { QStringLiteral("move") });
    EXPECT_EQ(saved(QStringLiteral("R")), QStringLiteral("1700,300,600,112"));
}

// Busy adds the answer row, 112 + 320 = 432, and 300 + 432 = 732 still fits, so the top stays. The
// details add 176 for 608; 300 + 608 = 908 passes 900 by 8, so the top goes to 292. The saved text
// keeps y 300 and height 112, so growing content doesn't replace the place the user chose.
TEST_P(LateReports, ContentResizeKeepsTheTopEdgeAndIsNeitherSavedNorReported)
{
    fixture.settings->setValue(key(QStringLiteral("L")), QStringLiteral("100,300,600,112"));
    make({ left });
    window->reportsLater = GetParam();
    interactions.clear();

    model->setBusy(true);
    controller->resizeToContent();
    EXPECT_EQ(window->frame(), QRect(100, 300, 600, 432));

    // Near the bottom the grown panel is pushed up, which moves it.
    model->setOverlayDetails(QStringLiteral("sharing"));
    controller->resizeToContent();
    // Held-back reports must arrive before the checks, or a resize mistaken for a drag would go
    // unnoticed.
    window->deliverMoves();
    EXPECT_EQ(window->frame(), QRect(100, 292, 600, 608));

    EXPECT_TRUE(interactions.isEmpty());
    EXPECT_EQ(saved(QStringLiteral("L")), QStringLiteral("100,300,600,112"));
}

INSTANTIATE_TEST_SUITE_P(Reports, LateReports, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) {
                             return info.param ? "reported_later" : "reported_at_once";
                         });

// The panel still moves in a preview run. The drag takes it to the right screen, and the reset
// brings it back to the main screen's default place.
TEST_F(OverlayControllerTest, PreviewRunNeverWritesFrames)
{
    make({ left, right }, true);

    controller->move(24, 0);
    window->drag({ 1700, 300 });
    controller->show(false);
    controller->resetDefault();

    EXPECT_EQ(frameKeys(), QStringList());
    EXPECT_EQ(window->frame(), QRect(816, 49, 600, 112));
}

TEST_F(OverlayControllerTest, ScreenWithoutNameSavesUnderDefault)
{
    make({ { QString(), QRect(0, 0, 1280, 800) } });

    controller->move(0, -24);

    EXPECT_EQ(frameKeys(), QStringList { key(QStringLiteral("default")) });
    EXPECT_EQ(saved(QStringLiteral("default")), QStringLiteral("656,48,600,112"));
}

// Built by hand because main has to be cleared before construction, which make() doesn't offer.
// With no main screen the panel keeps its size at (0, 0) and nothing is saved, although a screen
// is connected.
TEST_F(OverlayControllerTest, WithoutMainScreenResetLeavesThePanel)
{
    auto window = std::make_unique<FakeOverlayWindow>();
    window->connected = { left };
    window->main.reset();
    FakeOverlayWindow &fake = *window;
    OverlayController controller(std::move(window), *fixture.settings, model.get(), false);

    EXPECT_EQ(fake.frame(), QRect(0, 0, 600, 112));
    EXPECT_EQ(frameKeys(), QStringList());
}

struct ShowCase {
    std::string name;
    bool focus;
    bool excluded;
    bool busy;
    QStringList calls;
    int height;
};

class Show : public OverlayControllerTest, public testing::WithParamInterface<ShowCase> { };

TEST_P(Show, AppliesExclusionSizesBringsForwardThenReports)
{
    const ShowCase &row = GetParam();
    model->setPresentation(AssistantPresentation(row.excluded));
    make({ left });
    window->calls.clear();
    // The panel was built at 112 before this, so the case with 432 passes only if it has been
    // sized again by the end of show().
    model->setBusy(row.busy);

    controller->show(row.focus);

    EXPECT_EQ(window->calls, row.calls);
    EXPECT_EQ(window->frame(), QRect(816, 49, 600, row.height));
    EXPECT_TRUE(model->presentation().panelVisible());
    EXPECT_TRUE(controller->panelVisible());
}

// Sharing or exclusion comes before orderFront; the other way round, the window would be in front
// for a moment with its earlier setting.
INSTANTIATE_TEST_SUITE_P(Order, Show,
                         testing::Values(ShowCase { "without focus takes none",
                                                    false,
                                                    false,
                                                    false,
                                                    { "share", "orderFront", "report show" },
                                                    112 },
                                         ShowCase {
                                             "with focus activates then focuses the composer",
                                             true,
                                             false,
                                             false,
                                             { "share", "orderFront", "activate", "focusComposer",
                                               "report show" },
                                             112 },
                                         ShowCase { "requested exclusion is applied",
                                                    false,
                                                    true,
                                                    false,
                                                    { "exclude", "orderFront", "report show" },
                                                    112 },
                                         ShowCase { "a streaming answer sizes the panel",
                                                    false,
                                                    false,
                                                    true,
                                                    { "share", "orderFront", "report show" },
                                                    432 }),
                         CaseName());

// Whoever asks, the menus, a second start or the main window, nothing puts
// the panel on a locked screen: each of them asks the model, which holds the
// controller.
TEST_F(OverlayControllerTest, NothingShowsThePanelWhileTheScreenIsLocked)
{
    make({ left });
    // installOverlay() takes the controller over, so the member can't be used afterwards. The
    // reference and window stay valid while the model holds it.
    OverlayController &panel = *controller;
    model->installOverlay(std::move(controller));
    model->setTutorialVisible(false);
    model->setScreenLocked(ScreenLockSource::session, true);
    window->calls.clear();

    model->showOverlay(true);
    model->showOverlay(false);
    model->handle(ShortcutAction::toggle, false);
    model->updateDockPresence();

    EXPECT_TRUE(window->calls.isEmpty()) << window->calls.join(u' ').toStdString();
    EXPECT_FALSE(panel.panelVisible());

    // The same call works once unlocked, which shows that the lock, not missing setup, kept the
    // panel away.
    model->setScreenLocked(ScreenLockSource::session, false);
    model->showOverlay(false);
    EXPECT_TRUE(panel.panelVisible());
}

TEST_F(OverlayControllerTest, WithoutModelShowsCompactAndShared)
{
    model.reset();
    make({ left });
    window->calls.clear();

    controller->show(false);

    EXPECT_EQ(window->calls, (QStringList { "share", "orderFront", "report show" }));
    EXPECT_EQ(window->frame().height(), 112);
}

// The first placement writes L and the drag writes R, so there are two entries to forget. The
// reset then stores the new default under L, which leaves one key. Its height is the content's at
// that moment, 112 + 320 = 432 while busy.
TEST_F(OverlayControllerTest, ResetDefaultForgetsEveryScreenAndUsesTheContentHeight)
{
    make({ left, right });
    window->drag({ 2000, 500 });
    controller->resizeToContent();
    ASSERT_EQ(frameKeys(), (QStringList { key(QStringLiteral("L")), key(QStringLiteral("R")) }));
    model->setBusy(true);

    controller->resetDefault();

    EXPECT_EQ(window->frame(), QRect(816, 49, 600, 432));
    EXPECT_EQ(frameKeys(), QStringList { key(QStringLiteral("L")) });
    EXPECT_EQ(saved(QStringLiteral("L")), QStringLiteral("816,49,600,432"));
}

} // namespace

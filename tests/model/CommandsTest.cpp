/*
 * Sends shortcut actions and window commands to a spy model and compares what the fake panel, the
 * model and the hooks recorded with exact expected logs. The shortcut tests share one table: a
 * model is put into the row's phase, its call log is cleared, and then handle runs. The table runs
 * with the guide hidden, with it showing, without an overlay and with the screen locked. The
 * remaining tests call the window commands directly.
 */
#include "CaseName.h"
#include "ModelFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Move = FakeOverlay::Move;

// Lists are compared whole, so an empty one asserts that nothing of that kind happened.
struct DispatchCase {
    const char *name;
    ShortcutAction action;
    bool fast;
    SessionPhase phase;
    std::vector<QString> calls;
    // One entry per show of the panel, true when it asks for focus.
    std::vector<bool> shows;
    // Offsets as x then y, with right and up positive. A plain step is 24 and a fast one 96, so a
    // fast left is { -96, 0 }.
    std::vector<Move> moves;
};

void PrintTo(const DispatchCase &row, std::ostream *out)
{
    *out << row.name;
}

const std::vector<QString> none;

std::vector<DispatchCase> dispatchCases()
{
    const auto idle = SessionPhase::idle;
    // The result of pause depends on the phase: paused expects resume, while listening and idle
    // both expect pause. Toggle in the completed phase still expects no session call.
    return {
        { "toggle shows the panel with focus",
          ShortcutAction::toggle,
          false,
          idle,
          none,
          { true },
          {} },
        { "focus behaves like toggle", ShortcutAction::focus, false, idle, none, { true }, {} },
        { "toggle starts no session",
          ShortcutAction::toggle,
          false,
          SessionPhase::completed,
          none,
          { true },
          {} },
        { "ask asks", ShortcutAction::ask, false, idle, { QStringLiteral("ask") }, {}, {} },
        { "pause while paused resumes",
          ShortcutAction::pause,
          false,
          SessionPhase::paused,
          { QStringLiteral("resume") },
          {},
          {} },
        { "pause while listening pauses",
          ShortcutAction::pause,
          false,
          SessionPhase::listening,
          { QStringLiteral("pause") },
          {},
          {} },
        { "pause while idle pauses",
          ShortcutAction::pause,
          false,
          idle,
          { QStringLiteral("pause") },
          {},
          {} },
        { "stop stops",
          ShortcutAction::stop,
          false,
          SessionPhase::listening,
          { QStringLiteral("stop") },
          {},
          {} },
        { "left moves 24 points left",
          ShortcutAction::left,
          false,
          idle,
          none,
          {},
          { { -24, 0 } } },
        { "fast left moves 96 points left",
          ShortcutAction::left,
          true,
          idle,
          none,
          {},
          { { -96, 0 } } },
        { "right moves right", ShortcutAction::right, false, idle, none, {}, { { 24, 0 } } },
        { "up moves up with a positive offset",
          ShortcutAction::up,
          false,
          idle,
          none,
          {},
          { { 0, 24 } } },
        { "fast down moves 96 points down",
          ShortcutAction::down,
          true,
          idle,
          none,
          {},
          { { 0, -96 } } },
    };
}

class Dispatch : public testing::TestWithParam<DispatchCase> { };

// A model in the row's phase with a fake panel, and the guide's hook noting
// the actions it receives.
struct Dispatcher {
    // Takes the raw pointer before the move, because the unique_ptr is empty afterwards. The calls
    // are cleared last so that those made by the setup do not count. The panel's logs are not
    // cleared, so the setup itself must neither show nor move the panel.
    Dispatcher(const DispatchCase &row, bool guideShown)
    {
        auto overlay = std::make_unique<FakeOverlay>();
        panel = overlay.get();
        model->installOverlay(std::move(overlay));
        // The hook captures this, so a Dispatcher must stay at its address while the model can
        // call it.
        model->onTutorialShortcut = [this](ShortcutAction action) { guide.push_back(action); };
        model->setTutorialVisible(guideShown);
        model->setPhase(row.phase);
        model->calls.clear();
    }

    // Declared before the model, which is made from it and is destroyed first.
    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel();
    FakeOverlay *panel = nullptr;
    std::vector<ShortcutAction> guide;
};

// The hook is installed here too, so the empty guide list shows that the model checks the guide's
// visibility and not merely whether a hook exists.
TEST_P(Dispatch, actsWhileTheGuideIsHidden)
{
    const DispatchCase &row = GetParam();
    Dispatcher dispatcher(row, false);
    FakeOverlay &panel = *dispatcher.panel;

    dispatcher.model->handle(row.action, row.fast);

    EXPECT_EQ(dispatcher.model->calls, row.calls);
    EXPECT_EQ(panel.shows, row.shows);
    EXPECT_EQ(panel.moves, row.moves);
    EXPECT_TRUE(dispatcher.guide.empty());
}

TEST_P(Dispatch, goesOnlyToTheGuideWhileItShows)
{
    const DispatchCase &row = GetParam();
    Dispatcher dispatcher(row, true);
    SpyAppModel &model = *dispatcher.model;
    FakeOverlay &panel = *dispatcher.panel;

    model.handle(row.action, row.fast);
    EXPECT_EQ(dispatcher.guide, std::vector<ShortcutAction> { row.action });

    // Without a hook, a showing guide must still swallow the action. The logs are read after both
    // calls, so a fall-through to the session or panel in either one fails.
    model.onTutorialShortcut = nullptr;
    model.handle(row.action, row.fast);

    EXPECT_TRUE(model.calls.empty());
    EXPECT_TRUE(panel.shows.empty());
    EXPECT_TRUE(panel.moves.empty());
}

// Builds the model by hand because Dispatcher would install an overlay. With no panel to move,
// left must return and record no session call, while ask must still record ask.
TEST_P(Dispatch, panelActionsWaitForAnOverlay)
{
    const DispatchCase &row = GetParam();
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    model->setTutorialVisible(false);
    model->setPhase(row.phase);
    model->calls.clear();

    model->handle(row.action, row.fast);
    EXPECT_EQ(model->calls, row.calls) << "session actions need no overlay";
}

// A locker that does not hold the keyboard, or a screen saver, lets the
// global keys through: none of them may bring the panel over the locked
// screen or change the session behind it, whether or not the guide shows.
TEST_P(Dispatch, actsOnNothingWhileTheScreenIsLocked)
{
    const DispatchCase &row = GetParam();
    for (const bool guideShown : { false, true }) {
        Dispatcher dispatcher(row, guideShown);
        SpyAppModel &model = *dispatcher.model;
        FakeOverlay &panel = *dispatcher.panel;
        model.setScreenLocked(ScreenLockSource::session, true);
        // Locking may record calls of its own; from here on the log holds just what handle does.
        model.calls.clear();

        model.handle(row.action, row.fast);

        EXPECT_TRUE(model.calls.empty()) << "guide shown " << guideShown;
        EXPECT_TRUE(panel.shows.empty()) << "guide shown " << guideShown;
        EXPECT_TRUE(panel.moves.empty()) << "guide shown " << guideShown;
        EXPECT_FALSE(panel.visible) << "guide shown " << guideShown;
        // A showing guide receives nothing either, so the lock takes precedence over the guide.
        EXPECT_TRUE(dispatcher.guide.empty()) << "guide shown " << guideShown;
    }
}

// Runs the four TEST_P bodies on the 13 rows, 52 tests in all.
INSTANTIATE_TEST_SUITE_P(Shortcuts, Dispatch, testing::ValuesIn(dispatchCases()), CaseName());

TEST(WindowCommands, openWorkspaceSetsThePageHidesTheGuideAndCallsTheHook)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    int opened = 0;
    model->openLibrary = [&] { ++opened; };

    model->openWorkspace(QStringLiteral("account"));
    EXPECT_EQ(model->page(), QStringLiteral("account"));
    EXPECT_FALSE(model->tutorialVisible());
    // Hiding the guide is stored as well, so that the next launch does not take it for a replay
    // left in progress.
    EXPECT_EQ(fixture.storedPreferences().value(QStringLiteral("onboarding.v3.inProgress")),
              QStringLiteral("false"));
    EXPECT_EQ(opened, 1);

    model->openLibrary = nullptr;
    model->openWorkspace(QStringLiteral("sessions"));
    EXPECT_EQ(model->page(), QStringLiteral("sessions"));
}

// The first call opens the details and the second, made with an overlay, closes them but still
// shows the panel. Interactions are a set, so two calls leave one entry.
TEST(WindowCommands, sharingDetailsToggleAndShowThePanelWithoutFocus)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    model->openSharingDetails();
    EXPECT_EQ(model->overlayDetails(), QStringLiteral("sharing")) << "works without an overlay";

    auto overlay = std::make_unique<FakeOverlay>();
    FakeOverlay &panel = *overlay;
    model->installOverlay(std::move(overlay));
    model->openSharingDetails();
    EXPECT_EQ(model->overlayDetails(), QString());
    EXPECT_EQ(model->tutorialInteractions(), QSet<QString> { QStringLiteral("sharing") });
    EXPECT_EQ(panel.shows, std::vector<bool> { false });
}

// Two toggles go from off to on and back, so the logs must read true, false. The exact lists also
// mean that installing the overlay sends no exclusion to the panel.
TEST(WindowCommands, captureExclusionReachesPanelWindowPresentationAndMenu)
{
    for (const bool preview : { false, true }) {
        ModelFixture fixture;
        const auto model = fixture.makeModel(preview);
        auto overlay = std::make_unique<FakeOverlay>();
        FakeOverlay &panel = *overlay;
        model->installOverlay(std::move(overlay));
        std::vector<bool> window;
        int menus = 0;
        model->onCaptureExclusionChange = [&](bool excluded) { window.push_back(excluded); };
        model->updateMenu = [&] { ++menus; };
        QSignalSpy presentationChanged(model.get(), &AppModel::presentationChanged);

        model->toggleCaptureExclusion();
        model->toggleCaptureExclusion();

        EXPECT_EQ(panel.exclusions, (std::vector<bool> { true, false }));
        EXPECT_EQ(window, (std::vector<bool> { true, false }));
        EXPECT_EQ(fixture.taskbar.presence, (std::vector<bool> { true, true }))
            << "exclusion takes no taskbar entry away";
        EXPECT_EQ(presentationChanged.count(), 2);
        EXPECT_FALSE(model->presentation().exclusionRequested());
        EXPECT_EQ(menus, 2);
        EXPECT_TRUE(model->tutorialInteractions().contains(QStringLiteral("sharing")));
    }
}

TEST(WindowCommands, taskbarUpdateBringsBackOnlyAVisiblePanel)
{
    for (const bool visible : { false, true }) {
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        auto overlay = std::make_unique<FakeOverlay>();
        FakeOverlay &panel = *overlay;
        panel.visible = visible;
        model->installOverlay(std::move(overlay));

        model->updateDockPresence();
        EXPECT_EQ(panel.ordersToFront, visible ? 1 : 0);
        EXPECT_EQ(panel.shows.size(), 0u) << "a hidden panel stays hidden";
    }
}

} // namespace

// The global shortcuts of the real tesrano pressed with xdotool as a user
// presses them: from the first press after launch, while the panel holds
// the keyboard and after it gave it back, held down, and with a window
// manager that owns some of the keys.

#include "DesktopFixture.h"

#include <QPoint>
#include <QSize>

namespace {

class ShortcutPressTest : public DesktopFixture {
protected:
    void press(const QString &chord) { xdotool({ QStringLiteral("key"), chord }); }
    void xdotool(const QStringList &arguments) { run(QStringLiteral("xdotool"), arguments); }

    bool arrives(const QString &panel, QPoint at)
    {
        return settle([&] { return position(panel) == at; }, 10000);
    }
    bool holdsKeyboard(const QString &panel)
    {
        return settle([&] { return keyboardWindow() == panel; }, 10000);
    }
    static void idle(int ms)
    {
        settle([] { return false; }, ms);
    }
};

} // namespace

TEST_F(ShortcutPressTest, everyPressCountsWhileThePanelHoldsTheKeyboardAndAfter)
{
    const QString panel = startWithPanel();
    ASSERT_FALSE(panel.isEmpty());
    QPoint at = position(panel);

    press(QStringLiteral("ctrl+alt+Left"));
    at.rx() -= 24;
    ASSERT_TRUE(arrives(panel, at)) << "the first press after launch is lost";

    press(QStringLiteral("ctrl+alt+space"));
    ASSERT_TRUE(holdsKeyboard(panel));
    for (int step = 1; step <= 3; ++step) {
        press(QStringLiteral("ctrl+alt+Left"));
        at.rx() -= 24;
        EXPECT_TRUE(arrives(panel, at))
            << "press " << step << " while the panel holds the keyboard is lost";
    }

    press(QStringLiteral("Escape"));
    ASSERT_TRUE(settle([&] { return keyboardWindow() != panel; }));
    press(QStringLiteral("ctrl+alt+Down"));
    at.ry() += 24;
    EXPECT_TRUE(arrives(panel, at)) << "the first move after Escape is lost";
    press(QStringLiteral("ctrl+alt+space"));
    EXPECT_TRUE(holdsKeyboard(panel)) << "showing the panel after Escape is lost";
    press(QStringLiteral("ctrl+alt+shift+Left"));
    at.rx() -= 96;
    EXPECT_TRUE(arrives(panel, at));
    snapshot(QStringLiteral("shortcuts-moved-while-focused"));
}

TEST_F(ShortcutPressTest, aHeldChordActsOnceWhereverTheKeyboardIs)
{
    const QString panel = startWithPanel();
    ASSERT_FALSE(panel.isEmpty());
    QPoint at = position(panel);
    for (const bool inPanel : { false, true }) {
        SCOPED_TRACE(inPanel ? "the panel holds the keyboard" : "the panel does not");
        if (inPanel) {
            press(QStringLiteral("ctrl+alt+space"));
            ASSERT_TRUE(holdsKeyboard(panel));
        }
        // Held this long, the server's key repeat sends the arrow again and
        // again.
        xdotool({ QStringLiteral("keydown"), QStringLiteral("ctrl+alt+Left") });
        idle(800);
        xdotool({ QStringLiteral("keyup"), QStringLiteral("ctrl+alt+Left") });
        at.rx() -= 24;
        EXPECT_TRUE(arrives(panel, at));
        idle(300);
        EXPECT_EQ(position(panel), at) << "a repeat moved the panel again";
    }
}

// Debian's Openbox switches desktops with Ctrl+Alt+arrows: the four moves
// cannot be had, and the panel says so from the start.
TEST_F(ShortcutPressTest, keysTheWindowManagerHoldsAreNamedInThePanelAtLaunch)
{
    useWindowManager(TestWindowManager::stockOpenbox);
    const QString panel = startWithPanel();
    ASSERT_FALSE(panel.isEmpty());
    // The status line under the composer is one row more.
    EXPECT_TRUE(settle([&] { return size(panel).height() == 112 + 24; })) << size(panel).height();
    snapshot(QStringLiteral("shortcuts-taken-at-launch"));

    QPoint at = position(panel);
    press(QStringLiteral("ctrl+alt+shift+Left"));
    at.rx() -= 96;
    EXPECT_TRUE(arrives(panel, at)) << "the moves with Shift are the app's";
}

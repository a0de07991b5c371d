// The global shortcuts of the real tesrano pressed with xdotool as a user
// presses them: from the first press after launch, while the panel holds
// the keyboard and after it gave it back, held down, and with a window
// manager that owns some of the keys.

#include "DesktopFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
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
    // The columns of the panel's status row (under the 58 high composer)
    // that hold ink lighter than the glass, first and last; -1 for none.
    std::pair<int, int> statusInk(const QString &panel)
    {
        const QImage image
            = QGuiApplication::primaryScreen()->grabWindow(panel.toULongLong()).toImage();
        const QRgb glass = image.pixel(image.width() / 2, 58 + 2);
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 58 + 4; y < 58 + 20; ++y) {
                if (qGray(image.pixel(x, y)) > qGray(glass) + 40) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
            }
        }
        return { first, last };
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

// The launch note on the narrowest panel, 480 wide, shows whole: the text
// ends short of the row's 18 px margin on its trailing side.
TEST_F(ShortcutPressTest, theLaunchNoteFitsTheNarrowestPanelInEnglishAndArabic)
{
    useWindowManager(TestWindowManager::stockOpenbox);
    const QString frameKey
        = QStringLiteral("overlay.v2.frame.") + QGuiApplication::primaryScreen()->name();
    for (const char *locale : { "ar", "en" }) {
        SCOPED_TRACE(locale);
        writeSettings({ { frameKey, QStringLiteral("200,200,480,112") },
                        { QStringLiteral("locale"), QString::fromLatin1(locale) } });
        QString panel = startWithPanel();
        ASSERT_FALSE(panel.isEmpty());
        EXPECT_TRUE(settle([&] { return size(panel) == QSize(480, 112 + 24); }))
            << size(panel).width() << "x" << size(panel).height();
        idle(300);
        const auto [first, last] = statusInk(panel);
        ASSERT_GE(first, 0) << "no status text";
        if (QByteArray(locale) == "ar")
            EXPECT_GT(first, 18 + 2) << "the Arabic note is cut at its end";
        else
            EXPECT_LT(last, 480 - 18 - 2) << "the note is cut at its end";
        snapshot(QStringLiteral("shortcuts-taken-note-480-") + QString::fromLatin1(locale));
        if (QByteArray(locale) == "en")
            break;
        // Quit through the menu's shortcut, so the English round starts anew.
        press(QStringLiteral("ctrl+alt+space"));
        ASSERT_TRUE(holdsKeyboard(panel));
        press(QStringLiteral("ctrl+q"));
        ASSERT_TRUE(settle([&] { return !viewable(panel); }));
        idle(500);
    }
}

// The note shows the registrations as they are now: once the app holds the
// keys again (a window manager that leaves them alone, and a new keymap, at
// which the app registers its keys again) the note goes, and the keys work.
TEST_F(ShortcutPressTest, theLaunchNoteGoesWhenTheKeysAreTheAppsAgain)
{
    useWindowManager(TestWindowManager::stockOpenbox);
    const QString panel = startWithPanel();
    ASSERT_FALSE(panel.isEmpty());
    ASSERT_TRUE(settle([&] { return size(panel).height() == 112 + 24; }));

    useWindowManager(TestWindowManager::openbox);
    run(QStringLiteral("setxkbmap"), { QStringLiteral("us") });
    EXPECT_TRUE(settle([&] { return size(panel).height() == 112; }))
        << "the note stays after the keys came back";
    snapshot(QStringLiteral("shortcuts-note-gone"));
    QPoint at = position(panel);
    press(QStringLiteral("ctrl+alt+Left"));
    at.rx() -= 24;
    EXPECT_TRUE(arrives(panel, at)) << "the keys the note no longer names work";
}

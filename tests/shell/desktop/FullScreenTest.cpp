// The panel over a full-screen call (another program's full-screen window)
// on the window managers users have, with the keyboard left in the call.

#include "Compositor.h"
#include "DesktopFixture.h"
#include "FullScreenWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

class FullScreenTest : public DesktopFixture {
protected:
    // Whether something other than the call shows at `point` of the screen.
    static bool covered(QPoint point)
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return screen.pixel(point) != FullScreenWindow::colour;
    }

    void press(const QString &chord)
    {
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), chord });
    }
    void clickAt(QPoint point)
    {
        run(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
              QStringLiteral("click"), QStringLiteral("1") });
    }

    // Starts the app with its panel, then the call in front; checks at
    // every step that the panel shows over the call, and that the keyboard
    // stays where the user put it.
    void floatsAboveTheCall(const QString &name)
    {
        const QString panel = startWithPanel();
        ASSERT_FALSE(panel.isEmpty());
        FullScreenWindow call;
        const auto started = call.start(environment());
        ASSERT_TRUE(started) << started.error().toStdString();
        const QString callWindow = *started;
        const QPoint inPanel = position(panel) + QPoint(size(panel).width() / 2, 30);
        // Inside the picture: a 4:3 call leaves black bars on a wide screen.
        const QPoint inCall(700, 700);
        const auto check = [&](const char *step, const QString &keyboard) {
            SCOPED_TRACE(step);
            EXPECT_TRUE(settle([&] { return keyboardWindow() == keyboard; }, 10000))
                << keyboardWindow().toStdString();
            // Give the window manager its time to restack.
            settle([] { return false; }, 500);
            EXPECT_TRUE(covered(inPanel)) << "the call covers the panel";
            EXPECT_FALSE(covered(inCall)) << "the call is not in front";
        };

        clickAt(inCall);
        check("clicked into the call", callWindow);
        snapshot(QStringLiteral("fullscreen-%1-clicked").arg(name));

        press(QStringLiteral("ctrl+alt+space"));
        check("the panel took the keyboard", panel);
        press(QStringLiteral("Escape"));
        check("the panel gave it back", callWindow);

        clickAt(inPanel);
        check("clicked into the panel", panel);
        clickAt(inCall);
        check("clicked into the call again", callWindow);
        snapshot(QStringLiteral("fullscreen-%1").arg(name));
    }
};

} // namespace

TEST_F(FullScreenTest, thePanelFloatsAboveAFullScreenCallUnderOpenbox)
{
    floatsAboveTheCall(QStringLiteral("openbox"));
}

TEST_F(FullScreenTest, thePanelFloatsAboveAFullScreenCallUnderXfwm4)
{
    useWindowManager(TestWindowManager::xfwm4);
    floatsAboveTheCall(QStringLiteral("xfwm4"));
}

TEST_F(FullScreenTest, thePanelFloatsAboveAFullScreenCallUnderOpenboxWithACompositor)
{
    Compositor compositor;
    const auto composited = compositor.start(environment());
    ASSERT_TRUE(composited) << composited.error().toStdString();
    floatsAboveTheCall(QStringLiteral("openbox-composited"));
}

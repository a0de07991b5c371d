// The real tesrano with a tray on the desktop and without one: a tray there
// from the start, one that comes after the app and goes again, and a first
// start without a tray that the user closes. Closing hides the main window
// only while a tray icon can bring it back; otherwise the window is
// minimised and keeps its taskbar entry. The tray is tint2's XEmbed system
// tray, or a tray on the session bus where a test clicks the item's menu.

#include "DesktopFixture.h"
#include "StatusItemClient.h"
#include "StatusNotifierHost.h"
#include "TrayHost.h"

#include "shell/TrayAvailability.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace {

class TrayTest : public DesktopFixture {
protected:
    std::optional<QString> waitForMainWindow(QProcess *app)
    {
        std::optional<QString> main;
        settle([&] { return (main = mainWindow(app->processId())).has_value(); });
        return main;
    }

    // Put away for good: neither on screen nor in the taskbar.
    bool withdrawn(const QString &window) { return !viewable(window) && !iconic(window); }

    bool skipsTaskbar(const QString &window)
    {
        return run(QStringLiteral("xprop"),
                   { QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE") })
            .contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"));
    }

    void closeWindow(const QString &window)
    {
        EXPECT_TRUE(giveKeyboardTo(window));
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("alt+F4") });
    }

    // A click on the window's taskbar entry; true once it is on screen.
    bool restoreFromTaskbar(const QString &main)
    {
        run(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), main });
        return settle([&] { return viewable(main) && !iconic(main); });
    }

    TrayHost tray;
};

} // namespace

TEST_F(TrayTest, aTrayFromTheStartHoldsTheIconAndClosingHidesTheWindow)
{
    const auto up = tray.start(environment());
    ASSERT_TRUE(up) << up.error().toStdString();
    // A first start: the main window shows the guide.
    QProcess *app = startApp();
    const std::optional<QString> main = waitForMainWindow(app);
    ASSERT_TRUE(main);
    ASSERT_TRUE(settle([&] { return viewable(*main); }));
    EXPECT_TRUE(settle([&] { return tray.holdsIconOf(app->processId()); }));
    snapshot(QStringLiteral("shell-tray-from-start"));

    closeWindow(*main);
    EXPECT_TRUE(settle([&] { return withdrawn(*main); })) << "closing does not hide";
    EXPECT_EQ(app->state(), QProcess::Running);
}

TEST_F(TrayTest, aTrayThatComesAfterLaunchIsUsedAndOneThatGoesGivesTheWindowBack)
{
    QProcess *app = startApp();
    const std::optional<QString> main = waitForMainWindow(app);
    ASSERT_TRUE(main);
    ASSERT_TRUE(settle([&] { return viewable(*main); }));
    // No tray yet: closing minimises, and the taskbar brings the window back.
    closeWindow(*main);
    ASSERT_TRUE(settle([&] { return iconic(*main); }));
    EXPECT_FALSE(skipsTaskbar(*main));
    ASSERT_TRUE(restoreFromTaskbar(*main));

    const auto up = tray.start(environment());
    ASSERT_TRUE(up) << up.error().toStdString();
    EXPECT_TRUE(settle([&] { return tray.holdsIconOf(app->processId()); }))
        << "the tray that came after launch holds no icon of the app";
    snapshot(QStringLiteral("shell-tray-after-launch"));
    closeWindow(*main);
    EXPECT_TRUE(settle([&] { return withdrawn(*main); })) << "closing does not hide";

    // The tray goes while the window is hidden behind it: the window comes
    // back within reach, minimised with its taskbar entry.
    tray.stop();
    EXPECT_TRUE(settle([&] { return iconic(*main); }));
    EXPECT_FALSE(skipsTaskbar(*main));
    ASSERT_TRUE(restoreFromTaskbar(*main));
    closeWindow(*main);
    EXPECT_TRUE(settle([&] { return iconic(*main); })) << "closing does not minimise";
    EXPECT_EQ(app->state(), QProcess::Running);
}

// A desktop with both trays: Qt's icon is on the session bus, so the X11
// tray going away takes nothing from the app.
TEST_F(TrayTest, anX11TrayThatGoesLeavesTheIconOnTheSessionBusInPlace)
{
    QObject hostOwner;
    auto *host = new StatusNotifierHost(&hostOwner);
    ASSERT_TRUE(host->start()) << "the tray's bus name is taken";
    const auto up = tray.start(environment());
    ASSERT_TRUE(up) << up.error().toStdString();
    QProcess *app = startApp();
    const std::optional<QString> main = waitForMainWindow(app);
    ASSERT_TRUE(main);
    ASSERT_TRUE(settle([&] { return viewable(*main); }));
    ASSERT_TRUE(settle([&] { return !host->items().isEmpty(); }));
    const QString item = host->items().first();

    tray.stop();
    // Longer than the app takes to look for its tray again.
    settle([] { return false; }, 3 * TrayAvailability::checkIntervalMs);
    const QString status = StatusItemClient(item).property(QStringLiteral("Status"));
    EXPECT_TRUE(status.contains(QStringLiteral("'Active'")))
        << "the status item went with the X11 tray: " << status.toStdString();
    closeWindow(*main);
    EXPECT_TRUE(settle([&] { return withdrawn(*main); }))
        << "closing does not hide behind the icon that is still there";
    EXPECT_EQ(app->state(), QProcess::Running);
}

TEST_F(TrayTest, withoutATrayTheExcludedGuideWindowStaysInTheTaskbarWhenClosed)
{
    writeSettings({ { QStringLiteral("captureExclusionRequested.v1"), true } });
    QProcess *app = startApp();
    const std::optional<QString> main = waitForMainWindow(app);
    ASSERT_TRUE(main);
    ASSERT_TRUE(settle([&] { return viewable(*main); }));
    EXPECT_FALSE(skipsTaskbar(*main));

    closeWindow(*main);
    ASSERT_TRUE(settle([&] { return iconic(*main); }));
    settle([] { return false; }, 500);
    EXPECT_FALSE(skipsTaskbar(*main)) << "minimised without a taskbar entry: stranded";
    // The guide keeps the panel away while it is open.
    const std::optional<QString> panel = panelWindow(app->processId());
    EXPECT_FALSE(panel && viewable(*panel));
    EXPECT_TRUE(restoreFromTaskbar(*main));
}

TEST_F(TrayTest, resetPanelPositionFromTheTrayPutsThePanelBackAndSavesIt)
{
    QObject hostOwner;
    auto *host = new StatusNotifierHost(&hostOwner);
    ASSERT_TRUE(host->start()) << "the tray's bus name is taken";
    const QString key
        = QStringLiteral("overlay.v2.frame.") + QGuiApplication::primaryScreen()->name();
    finishGuideAndAudioSetup();
    writeSettings({ { key, QStringLiteral("200,300,480,200") } });
    QProcess *app = startApp();
    std::optional<QString> panel;
    ASSERT_TRUE(settle([&] {
        panel = panelWindow(app->processId());
        return panel && viewable(*panel);
    }));
    ASSERT_EQ(position(*panel), QPoint(200, 300));
    ASSERT_TRUE(settle([&] { return !host->items().isEmpty(); }));

    StatusItemClient item(host->items().first());
    ASSERT_TRUE(item.click(QStringLiteral("Reset panel position"))) << item.layout().toStdString();

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint home(screen.right() + 1 - size(*panel).width() - 24, screen.top() + 24);
    EXPECT_TRUE(settle([&] { return position(*panel) == home; }))
        << position(*panel).x() << "," << position(*panel).y();
    EXPECT_TRUE(viewable(*panel));
    QString saved;
    EXPECT_TRUE(settle([&] {
        saved = QSettings(path(QStringLiteral("config/Tesrano/Tesrano.conf")), QSettings::IniFormat)
                    .value(key)
                    .toString();
        return saved.startsWith(QStringLiteral("%1,%2,").arg(home.x()).arg(home.y()));
    })) << saved.toStdString();
}

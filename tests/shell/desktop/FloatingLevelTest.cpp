// Where the panel stands among the windows of the desktop, on the window
// managers users have: over another program's full-screen call, under that
// program's menus and pop-ups, under a screen locker without fighting it,
// under the app's own Save As dialog (also the first one opened while the
// main window is open), on screen after a drag past the top edge, with its tooltips on hover while
// it does not hold the keyboard, and away while the screen saver runs.

#include "BuildPaths.h"
#include "Compositor.h"
#include "DesktopFixture.h"
#include "FakeScreenSaver.h"
#include "FullScreenWindow.h"
#include "X11Stacking.h"

#include <QPoint>
#include <QRegularExpression>
#include <QSize>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>

namespace {

enum class Desktop { openbox, xfwm4, openboxComposited };

enum class Case {
    fullScreenCall,
    popUp,
    windowManagerMenu,
    saveAsDialog,
    saveAsDialogWithMainWindow,
    screenLocker,
    dragPastTheTop,
    tooltipWhilePassive,
    screenSaver,
};

using Row = std::tuple<Desktop, Case>;

std::string rowText(const Row &row)
{
    static const std::map<Case, std::string> cases {
        { Case::fullScreenCall, "fullScreenCall" },
        { Case::popUp, "popUp" },
        { Case::windowManagerMenu, "windowManagerMenu" },
        { Case::saveAsDialog, "saveAsDialog" },
        { Case::saveAsDialogWithMainWindow, "saveAsDialogWithMainWindow" },
        { Case::screenLocker, "screenLocker" },
        { Case::dragPastTheTop, "dragPastTheTop" },
        { Case::tooltipWhilePassive, "tooltipWhilePassive" },
        { Case::screenSaver, "screenSaver" },
    };
    static const char *const desktops[] = { "Openbox", "Xfwm4", "OpenboxComposited" };
    return cases.at(std::get<Case>(row)) + "Under" + desktops[int(std::get<Desktop>(row))];
}

void PrintTo(const Row &row, std::ostream *out)
{
    *out << rowText(row);
}

class FloatingLevelTest : public DesktopFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        const Desktop desktop = std::get<Desktop>(GetParam());
        if (desktop == Desktop::xfwm4)
            useWindowManager(TestWindowManager::xfwm4);
        if (desktop == Desktop::openboxComposited) {
            const auto composited = m_compositor.start(environment());
            ASSERT_TRUE(composited) << composited.error().toStdString();
        }
    }

    void key(const QString &keys)
    {
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), keys });
    }

    static void wait(int milliseconds)
    {
        settle([] { return false; }, milliseconds);
    }

    static bool above(const QString &upper, const QString &lower)
    {
        return x11_stacking::above(upper, lower) == true;
    }

    // Starts another program's unmanaged window; gives its id once mapped.
    QString startUnmanaged(QProcess &program, const QStringList &arguments)
    {
        program.setProcessEnvironment(environment());
        endWithTest(program);
        program.start(build_paths::x11Window(), arguments);
        EXPECT_TRUE(settle([&] { return program.canReadLine(); }, 10000)) << "no window mapped";
        return QString::fromLatin1(program.readLine()).trimmed();
    }

    // The first window of `pid` on show that `is` picks.
    std::optional<QString> shownWindowOf(qint64 pid, const std::function<bool(const QString &)> &is)
    {
        const QString found
            = run(QStringLiteral("xdotool"),
                  { QStringLiteral("search"), QStringLiteral("--all"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                    QStringLiteral("--name"), QStringLiteral(".*") });
        for (const QString &candidate : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (is(candidate))
                return candidate;
        }
        return std::nullopt;
    }

    // The window of `pid` that the window manager is told is a tooltip.
    std::optional<QString> tooltip(qint64 pid)
    {
        return shownWindowOf(pid, [&](const QString &window) {
            return run(QStringLiteral("xprop"),
                       { QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE") })
                .contains(QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP"));
        });
    }

    // The window of `pid` on show, apart from `known`, that the window
    // manager does not manage: a menu, drop-down list or completer of the
    // app's own.
    std::optional<QString> popUpOf(qint64 pid, const QStringList &known)
    {
        return shownWindowOf(pid, [&](const QString &window) {
            return !known.contains(window)
                && run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window })
                       .contains(QStringLiteral("Override Redirect State: yes"));
        });
    }

    void fullScreenCall(const QString &panel)
    {
        FullScreenWindow call;
        const auto started = call.start(environment());
        ASSERT_TRUE(started) << started.error().toStdString();
        EXPECT_TRUE(settle([&] { return above(panel, *started); }, 5000))
            << "the call covers the panel";
        wait(1000);
        EXPECT_TRUE(above(panel, *started)) << "the call came back over the panel";
        shot(QStringLiteral("call"));
    }

    void popUp(const QString &panel)
    {
        const QPoint at = position(panel) + QPoint(40, 20);
        QProcess program;
        const QString popUp = startUnmanaged(program,
                                             { QStringLiteral("popup"), QString::number(at.x()),
                                               QString::number(at.y()), QStringLiteral("220"),
                                               QStringLiteral("160") });
        // Time for the panel to come back over it, as it did.
        wait(1500);
        EXPECT_TRUE(above(popUp, panel)) << "the pop-up opened under the panel";
        shot(QStringLiteral("popup"));
    }

    void windowManagerMenu(const QString &panel)
    {
        if (std::get<Desktop>(GetParam()) == Desktop::xfwm4)
            GTEST_SKIP() << "xfwm4 has no menu of its own on the desktop";
        // Openbox's root menu, opened just left of the panel so that it
        // spreads over it.
        const QPoint at = position(panel) + QPoint(-60, 20);
        const QPoint inBoth = position(panel) + QPoint(20, 40);
        ASSERT_TRUE(x11_stacking::shownAt(panel, inBoth));
        // A click the window manager misses while it settles opens no menu at
        // all; it is given again, and a menu that opened goes unclicked.
        EXPECT_TRUE(settle(
            [&] {
                run(QStringLiteral("xdotool"),
                    { QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("3") });
                return settle([&] { return !x11_stacking::shownAt(panel, inBoth); }, 1000);
            },
            4000))
            << "the menu opened under the panel";
        wait(1000);
        EXPECT_FALSE(x11_stacking::shownAt(panel, inBoth)) << "the panel came over the menu";
        shot(QStringLiteral("menu"));
        key(QStringLiteral("Escape"));
    }

    void saveAsDialog(const QString &panel, qint64 pid)
    {
        ASSERT_TRUE(settle([&] {
            key(QStringLiteral("ctrl+alt+space"));
            return settle([&] { return keyboardWindow() == panel; }, 2000);
        })) << "the panel did not take the keyboard";
        key(QStringLiteral("ctrl+shift+e"));
        std::optional<QString> dialog;
        ASSERT_TRUE(settle([&] {
            dialog = window(pid, QStringLiteral("Save As"));
            return dialog && viewable(*dialog);
        })) << "no save dialog";
        wait(1500);
        EXPECT_TRUE(above(*dialog, panel)) << "the dialog opened under the panel";
        shot(QStringLiteral("save-as"));

        // The file name's completer, opened by typing the start of a folder,
        // shows over its dialog; so does the list of file types.
        key(QStringLiteral("ctrl+a"));
        run(QStringLiteral("xdotool"), { QStringLiteral("type"), QStringLiteral("/u") });
        expectPopUpOver(*dialog, panel, pid, QStringLiteral("completer"));
        key(QStringLiteral("Escape"));
        ASSERT_TRUE(settle([&] { return !popUpOf(pid, { panel, *dialog }); }, 5000));
        // The list of file types: its button along the dialog's foot.
        const QPoint types
            = position(*dialog) + QPoint(size(*dialog).width() / 2, size(*dialog).height() - 26);
        run(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), QString::number(types.x()), QString::number(types.y()),
              QStringLiteral("click"), QStringLiteral("1") });
        expectPopUpOver(*dialog, panel, pid, QStringLiteral("file-types"));
        key(QStringLiteral("Escape"));
        key(QStringLiteral("Escape"));
    }

    // The main window brought up from its taskbar entry, as a user does
    // before going back to the panel.
    void openMainWindow(qint64 pid)
    {
        const std::optional<QString> main = mainWindow(pid);
        ASSERT_TRUE(main) << "no main window";
        ASSERT_TRUE(giveKeyboardTo(*main));
        ASSERT_TRUE(settle([&] { return viewable(*main); }));
    }

    void expectPopUpOver(const QString &dialog, const QString &panel, qint64 pid,
                         const QString &what)
    {
        std::optional<QString> popUp;
        EXPECT_TRUE(settle(
            [&] {
                return (popUp = popUpOf(pid, { panel, dialog })).has_value();
            },
            5000))
            << "no " << what.toStdString();
        // Time for the panel's keeping to restack, as it would.
        wait(1000);
        shot(QStringLiteral("save-as-") + what);
        if (popUp) {
            EXPECT_TRUE(above(*popUp, dialog))
                << "the " << what.toStdString() << " is under its dialog";
            EXPECT_TRUE(above(*popUp, panel))
                << "the " << what.toStdString() << " is under the panel";
        }
    }

    void screenLocker(const QString &panel)
    {
        QProcess locker;
        const QString screen
            = startUnmanaged(locker, { QStringLiteral("locker"), QStringLiteral("6") });
        wait(3000);
        EXPECT_TRUE(!viewable(panel) || above(screen, panel)) << "the panel is over the locker";
        shot(QStringLiteral("locker"));
        ASSERT_TRUE(settle([&] { return locker.state() == QProcess::NotRunning; }, 10000));
        const auto raises = QRegularExpression(QStringLiteral("raises (\\d+)"))
                                .match(QString::fromLatin1(locker.readAll()));
        ASSERT_TRUE(raises.hasMatch());
        EXPECT_LT(raises.captured(1).toInt(), 10) << "the panel fought the locker";
    }

    void dragPastTheTop(const QString &panel)
    {
        const QPoint before = position(panel);
        // The toolbar's free stretch, between its leading and middle buttons.
        const QPoint grip = before + QPoint(size(panel).width() / 4, size(panel).height() - 27);
        const QString x = QString::number(grip.x());
        run(QStringLiteral("xdotool"),
            { QStringLiteral("mousemove"), x, QString::number(grip.y()),
              QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
              QStringLiteral("0.2"), QStringLiteral("mousemove"), x, QString::number(grip.y() - 10),
              QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"), x,
              QStringLiteral("0"), QStringLiteral("sleep"), QStringLiteral("0.3"),
              QStringLiteral("mouseup"), QStringLiteral("1") });
        wait(500);
        shot(QStringLiteral("dragged"));
        const QPoint after = position(panel);
        EXPECT_LT(after.y(), before.y()) << "the drag did not move the panel";
        EXPECT_GE(after.y(), 0) << "the panel was dragged off the screen";
    }

    void tooltipWhilePassive(const QString &panel, qint64 pid)
    {
        ASSERT_NE(keyboardWindow(), panel);
        // Over the toolbar's first button, at its leading end.
        const QPoint over = position(panel) + QPoint(30, size(panel).height() - 27);
        const QStringList hover { QStringLiteral("mousemove"), QString::number(over.x() + 3),
                                  QString::number(over.y()),   QStringLiteral("sleep"),
                                  QStringLiteral("0.2"),       QStringLiteral("mousemove"),
                                  QString::number(over.x()),   QString::number(over.y()) };
        run(QStringLiteral("xdotool"), hover);
        std::optional<QString> tip;
        EXPECT_TRUE(settle([&] { return (tip = tooltip(pid)).has_value(); }, 5000)) << "no tooltip";
        shot(QStringLiteral("tooltip"));
        if (tip) {
            EXPECT_TRUE(above(*tip, panel)) << "the tooltip is under the panel";
        }
        EXPECT_NE(keyboardWindow(), panel) << "hovering took the keyboard";
    }

    void screenSaver(const QString &panel)
    {
        // The app hears the screen saver only from the program that owns its
        // name, as a desktop's locker does.
        FakeScreenSaver saver;
        ASSERT_TRUE(saver.start()) << "the screen saver's name is taken";
        saver.setActive(true);
        EXPECT_TRUE(settle([&] { return !viewable(panel); }, 5000)) << "the panel stayed out";
        saver.setActive(false);
        EXPECT_TRUE(settle([&] { return viewable(panel); }, 5000)) << "the panel did not come back";
    }

    void shot(const QString &what)
    {
        const bool withMainWindow = std::get<Case>(GetParam()) == Case::saveAsDialogWithMainWindow;
        snapshot(QStringLiteral("floating-%1%2-%3")
                     .arg(what, withMainWindow ? QStringLiteral("-with-main-window") : QString(),
                          desktopName(std::get<Desktop>(GetParam()))));
    }

    static QString desktopName(Desktop desktop)
    {
        switch (desktop) {
        case Desktop::openbox:
            return QStringLiteral("openbox");
        case Desktop::xfwm4:
            return QStringLiteral("xfwm4");
        case Desktop::openboxComposited:
            return QStringLiteral("openbox-composited");
        }
        return {};
    }

private:
    Compositor m_compositor;
};

TEST_P(FloatingLevelTest, thePanelKeepsTheFloatingLevel)
{
    const QString panel = startWithPanel();
    ASSERT_FALSE(panel.isEmpty());
    const qint64 pid
        = run(QStringLiteral("xdotool"), { QStringLiteral("getwindowpid"), panel }).toLongLong();
    switch (std::get<Case>(GetParam())) {
    case Case::fullScreenCall:
        fullScreenCall(panel);
        break;
    case Case::popUp:
        popUp(panel);
        break;
    case Case::windowManagerMenu:
        windowManagerMenu(panel);
        break;
    case Case::saveAsDialog:
        saveAsDialog(panel, pid);
        break;
    case Case::saveAsDialogWithMainWindow:
        openMainWindow(pid);
        saveAsDialog(panel, pid);
        break;
    case Case::screenLocker:
        screenLocker(panel);
        break;
    case Case::dragPastTheTop:
        dragPastTheTop(panel);
        break;
    case Case::tooltipWhilePassive:
        tooltipWhilePassive(panel, pid);
        break;
    case Case::screenSaver:
        screenSaver(panel);
        break;
    }
}

std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return rowText(info.param);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, FloatingLevelTest,
    ::testing::Combine(
        ::testing::Values(Desktop::openbox, Desktop::xfwm4, Desktop::openboxComposited),
        ::testing::Values(Case::fullScreenCall, Case::popUp, Case::windowManagerMenu,
                          Case::saveAsDialog, Case::saveAsDialogWithMainWindow, Case::screenLocker,
                          Case::dragPastTheTop, Case::tooltipWhilePassive, Case::screenSaver)),
    rowName);

} // namespace

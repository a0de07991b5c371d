// The guide's keyboard steps in the real app, the app's own window holding
// the keyboard: every press of a movement shortcut counts.

#include "BuildPaths.h"
#include "DesktopFixture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

class GuideShortcutsTest : public DesktopFixture {
protected:
    // Starts the app on a step of the guide, its window holding the keyboard.
    qint64 startOnStep(int step)
    {
        writeSettings({ { QStringLiteral("onboarding.v2.step"), step },
                        { QStringLiteral("audioSetup.v1.complete"), true },
                        { QStringLiteral("quickListeningConsent.v1"), true } });
        extraEnvironment[QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")] = QStringLiteral("1");
        const qint64 pid = startApp()->processId();
        EXPECT_TRUE(settle([&] {
            m_main = mainWindow(pid);
            return m_main && viewable(*m_main);
        }));
        if (!m_main)
            return pid;
        EXPECT_TRUE(giveKeyboardTo(*m_main));
        EXPECT_TRUE(settle([&] { return reachable(pid).contains(QStringLiteral("Skip guide")); }));
        return pid;
    }

    void press(const QString &chord)
    {
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), chord });
    }

    // The controls a person can reach now, read over AT-SPI: a greyed
    // control is not among them.
    QString reachable(qint64 pid)
    {
        return run(QStringLiteral("/usr/bin/python3"),
                   { build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py")),
                     QStringLiteral("walk"), QString::number(pid) });
    }

    // Every text on show in the app, labels included, over AT-SPI.
    QString texts(qint64 pid)
    {
        return run(QStringLiteral("/usr/bin/python3"),
                   { build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py")),
                     QStringLiteral("texts"), QString::number(pid) });
    }

    // The left edge of the replica's composer: the first light pixel on the
    // row through it, right of the instruction column.
    static int replicaLeft(const QRect &stage, int row)
    {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (int x = stage.left(); x < stage.right(); ++x) {
            if (qGray(screen.pixel(x, row)) > 70)
                return x;
        }
        return -1;
    }

    std::optional<QString> m_main;
};

} // namespace

TEST_F(GuideShortcutsTest, fiveMovesToTheRightTakeTheReplicaToTheEdgeOfItsBox)
{
    const qint64 pid = startOnStep(4);
    ASSERT_TRUE(m_main);
    const QString main = *m_main;
    EXPECT_FALSE(reachable(pid).contains(QStringLiteral("\"Continue")));

    // The stage begins past the line that ends the instructions, two fifths
    // of the way across; the replica's composer row lies a sixth of the way
    // down.
    const QPoint origin = position(main);
    const QSize extent = size(main);
    const int instructions = extent.width() * 2 / 5 + 8;
    const QRect stage(origin.x() + instructions, origin.y(), extent.width() - instructions,
                      extent.height());
    const int row = origin.y() + extent.height() / 6;
    settle([] { return false; }, 1000);
    const int before = replicaLeft(stage, row);
    ASSERT_GT(before, 0) << "no replica on the stage";

    // The first press moves it by 20, the second reaches the box's edge at
    // 24; the rest change nothing. A lost second press leaves it at 20.
    const auto pressRight = [&] { press(QStringLiteral("ctrl+alt+Right")); };
    pressRight();
    // The replica follows over a short animation.
    EXPECT_TRUE(settle([&] { return replicaLeft(stage, row) == before + 20; }, 5000))
        << "the first press moved it by " << replicaLeft(stage, row) - before;
    for (int press = 2; press <= 5; ++press) {
        pressRight();
        settle([] { return false; }, 150);
    }
    EXPECT_TRUE(settle([&] { return replicaLeft(stage, row) == before + 24; }, 5000))
        << "five presses moved it by " << replicaLeft(stage, row) - before;
    snapshot(QStringLiteral("guide-step4-moved-by-shortcuts"));
    EXPECT_TRUE(settle([&] { return reachable(pid).contains(QStringLiteral("\"Continue")); }))
        << "the moves did not finish the step";
}

TEST_F(GuideShortcutsTest, eachPressOfThePauseShortcutPausesOrResumesTheDemo)
{
    const qint64 pid = startOnStep(6);
    ASSERT_TRUE(m_main);
    const QString pause = QStringLiteral("\"Pause demo\"");
    const QString resume = QStringLiteral("\"Resume demo\"");
    ASSERT_TRUE(settle([&] { return reachable(pid).contains(pause); }))
        << "the demo session does not run on its step";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        press(QStringLiteral("ctrl+alt+p"));
        EXPECT_TRUE(settle([&] { return reachable(pid).contains(resume); }, 5000))
            << "the press to pause is lost";
        press(QStringLiteral("ctrl+alt+p"));
        EXPECT_TRUE(settle([&] { return reachable(pid).contains(pause); }, 5000))
            << "the press to resume is lost";
    }
    snapshot(QStringLiteral("guide-step6-resumed-by-shortcut"));
}

// Debian's Openbox switches desktops with Ctrl+Alt+arrows: pressed as step 4
// told, they took the user to an empty desktop. The step says they are
// taken, in the words of the panel's launch note, and its on-screen arrows
// still move the replica.
TEST_F(GuideShortcutsTest, stepFourNamesTheArrowsTheWindowManagerHoldsAsTaken)
{
    useWindowManager(TestWindowManager::stockOpenbox);
    const qint64 pid = startOnStep(4);
    ASSERT_TRUE(m_main);
    QString shown;
    EXPECT_TRUE(settle([&] {
        shown = texts(pid);
        return shown.contains(QStringLiteral("Taken by another program:"));
    })) << shown.toStdString();
    for (const char *key : { "Ctrl+Alt+←", "Ctrl+Alt+→", "Ctrl+Alt+↑", "Ctrl+Alt+↓" })
        EXPECT_TRUE(shown.contains(QString::fromUtf8(key))) << key;
    EXPECT_TRUE(shown.contains(QStringLiteral("Choose other keys on the Shortcuts page.")));
    snapshot(QStringLiteral("guide-step4-keys-taken"));

    run(QStringLiteral("/usr/bin/python3"),
        { build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py")),
          QStringLiteral("press"), QString::number(pid), QStringLiteral("Move assistant →") });
    EXPECT_TRUE(settle([&] { return reachable(pid).contains(QStringLiteral("\"Continue")); }))
        << "the on-screen arrow did not finish the step";
}

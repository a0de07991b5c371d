// The real tesrano in a Wayland session, started as the application menu
// starts it (no platform chosen): Debian's weston with XWayland, headless,
// beside the X server of the other desktop tests.

#include "BuildPaths.h"
#include "DesktopFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSize>

namespace {

const QString socketName = QStringLiteral("wayland-tesrano-test");

const QString waylandNote = QStringLiteral(
    "Wayland: keys act only in Tesrano/X11 windows; full-screen Wayland apps cover the panel.");
const QString waylandNoteArabic = QStringLiteral(
    "\u2066Wayland\u2069: تعمل المفاتيح في نوافذ Tesrano و\u2066X11\u2069 فقط، وتغطي "
    "برامج \u2066Wayland\u2069 بملء الشاشة اللوحة.");

class WaylandSessionTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Started from a menu or a terminal: no platform chosen for the app.
        droppedEnvironment << QStringLiteral("QT_QPA_PLATFORM");
        extraEnvironment[QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")] = QStringLiteral("1");
        finishGuideAndAudioSetup();
    }

    void TearDown() override
    {
        DesktopFixture::TearDown();
        if (m_compositor) {
            m_compositor->terminate();
            if (!m_compositor->waitForFinished(5000)) {
                m_compositor->kill();
                m_compositor->waitForFinished();
            }
        }
    }

    // Starts weston with the session's variables set for the programs
    // started after it; gives XWayland's display.
    QString startCompositor()
    {
        const QString log = path(QStringLiteral("weston.log"));
        m_compositor = std::make_unique<QProcess>();
        m_compositor->setProcessEnvironment(environment());
        m_compositor->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTest(*m_compositor);
        // The pixman renderer draws what the screenshots show; --debug lets
        // weston-screenshooter take them.
        m_compositor->start(QStringLiteral("weston"),
                            { QStringLiteral("--backend=headless-backend.so"),
                              QStringLiteral("--use-pixman"), QStringLiteral("--xwayland"),
                              QStringLiteral("--debug"), QStringLiteral("--idle-time=0"),
                              QStringLiteral("--width=1280"), QStringLiteral("--height=800"),
                              QStringLiteral("--socket=") + socketName,
                              QStringLiteral("--log=") + log });
        EXPECT_TRUE(m_compositor->waitForStarted());
        QString display;
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        EXPECT_TRUE(settle([&] {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            display = listening.match(QString::fromUtf8(file.readAll())).captured(1);
            return !display.isEmpty()
                && QFile::exists(path(QStringLiteral("runtime/") + socketName));
        })) << "weston did not start";
        extraEnvironment[QStringLiteral("WAYLAND_DISPLAY")] = socketName;
        extraEnvironment[QStringLiteral("XDG_SESSION_TYPE")] = QStringLiteral("wayland");
        extraEnvironment[QStringLiteral("DISPLAY")] = display;
        return display;
    }

    // The app's X11 panel once it shows.
    std::optional<QString> shownPanel(qint64 pid)
    {
        std::optional<QString> panel;
        const bool shown = settle([&] {
            panel = panelWindow(pid);
            return panel && viewable(*panel);
        });
        return shown ? panel : std::nullopt;
    }

    // Every text on show in the app, labels included, over AT-SPI.
    QString texts(qint64 pid)
    {
        return run(QStringLiteral("/usr/bin/python3"),
                   { build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py")),
                     QStringLiteral("texts"), QString::number(pid) });
    }

    // The compositor's whole output, also into the build's artifacts folder.
    QImage compositorSnapshot(const QString &name)
    {
        const QString folder = build_paths::build(QStringLiteral("artifacts"));
        QDir().mkpath(folder);
        QDir shots(path(QStringLiteral("shots")));
        shots.mkpath(QStringLiteral("."));
        QProcess shooter;
        shooter.setProcessEnvironment(environment());
        shooter.setWorkingDirectory(shots.path());
        shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
        EXPECT_TRUE(settle([&] { return shooter.state() == QProcess::NotRunning; }, 20000));
        const QStringList taken = shots.entryList({ QStringLiteral("*.png") }, QDir::Files);
        EXPECT_EQ(taken.size(), 1) << "weston-screenshooter wrote no picture";
        if (taken.isEmpty())
            return {};
        const QString target = build_paths::artifact(name + QStringLiteral(".png"));
        QFile::remove(target);
        EXPECT_TRUE(QFile::rename(shots.filePath(taken.first()), target));
        return QImage(target);
    }

    std::unique_ptr<QProcess> m_compositor;
};

struct LanguageCase {
    const char *locale;
    QString note;
};

class WaylandLaunchNote : public WaylandSessionTest,
                          public testing::WithParamInterface<LanguageCase> { };

// The panel is an X11 window, so the app went through XWayland by itself:
// on Wayland itself it would be none. Every grab was granted there, and the
// note still says where the keys act.
TEST_P(WaylandLaunchNote, runsThroughXWaylandAndSaysWhereItsShortcutsAct)
{
    const LanguageCase &row = GetParam();
    writeSettings({ { QStringLiteral("locale"), QString::fromLatin1(row.locale) } });
    startCompositor();
    const qint64 pid = startApp()->processId();
    const std::optional<QString> panel = shownPanel(pid);
    ASSERT_TRUE(panel) << "no X11 panel on XWayland's display";
    EXPECT_TRUE(run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), *panel })
                    .contains(QStringLiteral("Override Redirect State: yes")))
        << "the panel places itself, above the X11 windows";

    QString shown;
    EXPECT_TRUE(settle([&] {
        shown = texts(pid);
        return shown.contains(row.note);
    })) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Taken by another program")));
    compositorSnapshot(
        QStringLiteral("wayland-session-launch-note-%1").arg(QString::fromLatin1(row.locale)));
}

INSTANTIATE_TEST_SUITE_P(Languages, WaylandLaunchNote,
                         testing::Values(LanguageCase { "en", waylandNote },
                                         LanguageCase { "ar", waylandNoteArabic }),
                         [](const testing::TestParamInfo<LanguageCase> &info) {
                             return std::string(info.param.locale);
                         });

// Where no X11 display answers, the app still starts, on Wayland itself, and
// the guide's step that teaches the first shortcut says they are off, never
// that another program took them.
TEST_F(WaylandSessionTest, withoutAnX11DisplayItRunsOnWaylandAndSaysTheShortcutsAreOff)
{
    writeSettings({ { QStringLiteral("onboarding.v2.complete"), false },
                    { QStringLiteral("onboarding.v2.step"), 3 } });
    startCompositor();
    droppedEnvironment << QStringLiteral("DISPLAY");
    QProcess *app = startApp();
    QString shown;
    EXPECT_TRUE(settle([&] {
        shown = texts(app->processId());
        return shown.contains(QStringLiteral("No X11 display: the global shortcuts are off. Start "
                                             "Tesrano on an X11 display"));
    })) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Taken by another program")));
    EXPECT_EQ(app->state(), QProcess::Running);
    compositorSnapshot(QStringLiteral("wayland-session-no-x11-display"));
}

// On an X server with no Wayland display, the app picks X11 by itself too,
// and its note says no more than which keys another program holds.
TEST_F(WaylandSessionTest, anX11SessionKeepsTheNoteOfTakenKeysAlone)
{
    useWindowManager(TestWindowManager::stockOpenbox);
    const qint64 pid = startApp()->processId();
    const std::optional<QString> panel = shownPanel(pid);
    ASSERT_TRUE(panel);
    QString shown;
    EXPECT_TRUE(settle([&] {
        shown = texts(pid);
        return shown.contains(QStringLiteral("Taken by another program:"));
    })) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Wayland")));
    EXPECT_FALSE(shown.contains(QStringLiteral("X11 display")));
    snapshot(QStringLiteral("x11-session-launch-note"));
}

// What the note says of full screen, seen: the panel, an X11 window, stays
// above the X11 windows only; a Wayland program's full-screen window covers it.
TEST_F(WaylandSessionTest, aFullScreenWaylandWindowCoversThePanel)
{
    startCompositor();
    const qint64 pid = startApp()->processId();
    const std::optional<QString> panel = shownPanel(pid);
    ASSERT_TRUE(panel);
    settle([] { return false; }, 1000);
    const QRect frame(position(*panel), size(*panel));
    const QImage before = compositorSnapshot(QStringLiteral("wayland-session-panel-shown"));
    ASSERT_FALSE(before.isNull());

    QProcess terminal;
    terminal.setProcessEnvironment(environment());
    endWithTest(terminal);
    terminal.start(QStringLiteral("weston-terminal"), { QStringLiteral("--fullscreen") });
    ASSERT_TRUE(terminal.waitForStarted());
    // The share of the panel's pixels the terminal's window changed, once
    // it is drawn.
    const auto covered = [&] {
        const QImage after
            = compositorSnapshot(QStringLiteral("wayland-session-full-screen-over-panel"));
        if (after.isNull())
            return 0.0;
        int changed = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x)
                changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
        return double(changed) / (frame.width() * frame.height());
    };
    double share = 0;
    settle([&] { return (share = covered()) > 0.5; }, 15000);
    terminal.kill();
    terminal.waitForFinished();
    EXPECT_GT(share, 0.5) << "the panel still shows over the full-screen window";
}

} // namespace

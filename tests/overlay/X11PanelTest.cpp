#include "BuildPaths.h"
#include "DesktopProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <functional>

namespace {

// Polls an outside process's state (the window manager's, the X server's)
// until it holds or 20 seconds have passed (the machine may be busy).
bool eventually(const std::function<bool()> &holds)
{
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (holds())
            return true;
        QThread::msleep(50);
    }
    return holds();
}

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

QString activeWindow()
{
    return output(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") });
}

// The window the keyboard goes to: the window manager does not know of the
// panel, so it never names it as active.
QString keyboardWindow()
{
    return output(QStringLiteral("xdotool"), { QStringLiteral("getwindowfocus") });
}

QPoint position(const QString &window)
{
    const QString shell
        = output(QStringLiteral("xdotool"),
                 { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    const auto value = [&](const char *key) {
        const QRegularExpression pattern(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)),
                                         QRegularExpression::MultilineOption);
        return pattern.match(shell).captured(1).toInt();
    };
    return { value("X"), value("Y") };
}

bool viewable(const QString &window)
{
    return output(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window })
        .contains(QStringLiteral("Map State: IsViewable"));
}

// The panel's probe under Openbox on the X server of scripts/with-services,
// beside another application's window that holds the focus.
class X11PanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under scripts/with-services";
        const auto windowManagerUp = startTestWindowManager(windowManager);
        ASSERT_TRUE(windowManagerUp) << windowManagerUp.error().toStdString();

        endWithTest(other);
        other.start(QStringLiteral("xmessage"),
                    { QStringLiteral("-geometry"), QStringLiteral("300x100+100+500"),
                      QStringLiteral("another application") });
        ASSERT_TRUE(other.waitForStarted());
        ASSERT_TRUE(eventually([this] {
            otherWindow = output(QStringLiteral("xdotool"),
                                 { QStringLiteral("search"), QStringLiteral("--class"),
                                   QStringLiteral("Xmessage") })
                              .section(QLatin1Char('\n'), -1);
            if (otherWindow.isEmpty())
                return false;
            // A map request that reaches a window manager still starting can
            // be lost: ask again.
            if (!viewable(otherWindow))
                xdotool({ QStringLiteral("windowmap"), otherWindow });
            return viewable(otherWindow);
        })) << "xmessage "
            << other.state() << ", window " << otherWindow.toStdString();
        // Asked again until the window manager has taken the window in.
        ASSERT_TRUE(eventually([this] {
            xdotool({ QStringLiteral("windowactivate"), otherWindow });
            return activeWindow() == otherWindow;
        }));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTest(probe);
        probe.start(build_paths::overlayProbe(), {});
        ASSERT_TRUE(probe.waitForStarted());
        const QString ready = readLine(QStringLiteral("ready "));
        ASSERT_FALSE(ready.isEmpty());
        panelWindow = ready.section(QLatin1Char(' '), 1);
    }

    void TearDown() override
    {
        if (probe.state() != QProcess::NotRunning) {
            probe.write("quit\n");
            if (!probe.waitForFinished(5000))
                probe.kill();
        }
        for (QProcess *process : { &other, &windowManager }) {
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
        }
    }

    // Sends a command and waits for its answer.
    void command(const QString &line)
    {
        probe.write((line + QLatin1Char('\n')).toLocal8Bit());
        ASSERT_FALSE(readLine(QStringLiteral("done ") + line).isEmpty()) << line.toStdString();
    }

    // The next line of the probe that starts with `prefix`; the lines before
    // it are kept in `seen`.
    QString readLine(const QString &prefix)
    {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            while (probe.canReadLine()) {
                const QString line = QString::fromLocal8Bit(probe.readLine()).trimmed();
                seen.append(line);
                if (line.startsWith(prefix))
                    return line;
            }
            probe.waitForReadyRead(100);
        }
        return {};
    }

    // Presses the first button at `from` and drags by `by` in twenty steps,
    // slowly enough for a busy machine.
    static void drag(QPoint from, QPoint by)
    {
        const auto pointer = [](QPoint point) {
            xdotool({ QStringLiteral("mousemove"), QString::number(point.x()),
                      QString::number(point.y()) });
        };
        // Without waiting for the pointer to arrive: it may be there already.
        pointer(from);
        QThread::msleep(100);
        xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") });
        QThread::msleep(200);
        for (int step = 1; step <= 20; ++step) {
            QThread::msleep(50);
            pointer(from + by * step / 20);
        }
        QThread::msleep(200);
        xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") });
    }

    QString frame()
    {
        probe.write("frame\n");
        return readLine(QStringLiteral("frame "));
    }

    QString saved()
    {
        probe.write("saved\n");
        return readLine(QStringLiteral("saved"));
    }

    void screenshot(const QString &name)
    {
        QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
        command(QStringLiteral("grab ")
                + build_paths::artifact(QStringLiteral("overlay-x11-%1.png").arg(name)));
    }

    QProcess windowManager;
    QProcess other;
    QProcess probe;
    QString otherWindow;
    QString panelWindow;
    QStringList seen;
};

TEST_F(X11PanelTest, ShowingWithoutFocusLeavesTheOtherWindowActive)
{
    command(QStringLiteral("show"));

    ASSERT_TRUE(eventually([this] { return viewable(panelWindow); }));
    // Give the window manager every chance to hand the focus over wrongly.
    QThread::msleep(300);
    EXPECT_EQ(activeWindow(), otherWindow);
    EXPECT_EQ(keyboardWindow(), otherWindow);
    screenshot(QStringLiteral("shown-without-focus"));
}

// Unmanaged, the panel is stacked where it raises itself and stays mapped
// when the window manager hides the windows of another desktop.
TEST_F(X11PanelTest, PanelIsAboveOthersAndOnEveryDesktop)
{
    command(QStringLiteral("show"));
    ASSERT_TRUE(eventually([this] { return viewable(panelWindow); }));
    EXPECT_TRUE(output(QStringLiteral("xwininfo"), { QStringLiteral("-id"), panelWindow })
                    .contains(QStringLiteral("Override Redirect State: yes")));

    xdotool({ QStringLiteral("set_desktop"), QStringLiteral("1") });
    EXPECT_TRUE(eventually([this] { return !viewable(otherWindow); }));
    EXPECT_TRUE(viewable(panelWindow));
    screenshot(QStringLiteral("second-desktop"));
}

TEST_F(X11PanelTest, ShowingWithFocusActivatesThePanelAndEscapeGivesItBack)
{
    command(QStringLiteral("focus"));
    EXPECT_TRUE(eventually([this] { return keyboardWindow() == panelWindow; }));
    screenshot(QStringLiteral("shown-with-focus"));

    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });

    EXPECT_TRUE(eventually([this] { return keyboardWindow() == otherWindow; }));
    // The window manager names the active window once it has handled the
    // panel's request, which may come after the keyboard moved.
    EXPECT_TRUE(eventually([this] { return activeWindow() == otherWindow; }))
        << activeWindow().toStdString();
}

// The real grab on the root window: the key shows the panel with the
// composer focused, and what the user types lands in the model's prompt.
TEST_F(X11PanelTest, CtrlAltSpaceActivatesThePanelAndTypingLandsInTheComposer)
{
    xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+alt+space") });
    ASSERT_TRUE(eventually([this] { return keyboardWindow() == panelWindow; }));

    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
              QStringLiteral("Why this role?") });

    EXPECT_TRUE(eventually([this] {
        probe.write("prompt\n");
        return readLine(QStringLiteral("prompt")) == QStringLiteral("prompt Why this role?");
    })) << seen.join(QLatin1Char('|')).toStdString();
    screenshot(QStringLiteral("typed-after-shortcut"));
}

// No window manager focuses the unmanaged panel on a click: it takes the
// keyboard itself, and gives it back to the window that had it.
TEST_F(X11PanelTest, ClickingTheComposerTakesTheKeyboardAndEscapeGivesItBack)
{
    command(QStringLiteral("show"));
    ASSERT_TRUE(eventually([this] { return viewable(panelWindow); }));
    const QPoint composer = position(panelWindow) + QPoint(300, 30);
    xdotool({ QStringLiteral("mousemove"), QString::number(composer.x()),
              QString::number(composer.y()), QStringLiteral("click"), QStringLiteral("1") });
    ASSERT_TRUE(eventually([this] { return keyboardWindow() == panelWindow; }));

    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
              QStringLiteral("Salary?") });
    EXPECT_TRUE(eventually([this] {
        probe.write("prompt\n");
        return readLine(QStringLiteral("prompt")) == QStringLiteral("prompt Salary?");
    })) << seen.join(QLatin1Char('|')).toStdString();

    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(eventually([this] { return keyboardWindow() == otherWindow; }));
}

TEST_F(X11PanelTest, DraggingTheBackgroundMovesThePanel)
{
    command(QStringLiteral("show"));
    ASSERT_TRUE(eventually([this] { return viewable(panelWindow); }));
    const QPoint start = position(panelWindow);
    ASSERT_EQ(start, QPoint(1920 - 600 - 24, 24));
    // The toolbar's free space between the settings button and its middle
    // group.
    const QPoint grip = start + QPoint(150, 85);

    drag(grip, QPoint(-200, 120));

    EXPECT_TRUE(eventually([&] { return position(panelWindow) == start + QPoint(-200, 120); }))
        << position(panelWindow).x() << ',' << position(panelWindow).y();
    EXPECT_EQ(frame(),
              QStringLiteral("frame %1 %2 600 112").arg(start.x() - 200).arg(start.y() + 120));
    EXPECT_TRUE(seen.contains(QStringLiteral("interaction move")))
        << seen.join(QLatin1Char('|')).toStdString();
    screenshot(QStringLiteral("dragged"));
}

TEST_F(X11PanelTest, ResizingAtTheEdgeStopsAtTheWidestPanelAndIsSaved)
{
    command(QStringLiteral("show"));
    ASSERT_TRUE(eventually([this] { return viewable(panelWindow); }));
    const QPoint start = position(panelWindow);
    const QPoint leftEdge = start + QPoint(1, 85);

    drag(leftEdge, QPoint(-100, 0));
    const QString wider = QStringLiteral("%1,%2,700,112").arg(start.x() - 100).arg(start.y());
    EXPECT_TRUE(eventually([&] { return saved().contains(wider); })) << saved().toStdString();

    drag(leftEdge + QPoint(-100, 0), QPoint(-200, 0));
    const QString widest = QStringLiteral("%1,%2,760,112").arg(start.x() - 160).arg(start.y());
    EXPECT_TRUE(eventually([&] { return saved().contains(widest); })) << saved().toStdString();
    EXPECT_EQ(frame(), QStringLiteral("frame %1 %2 760 112").arg(start.x() - 160).arg(start.y()));
    screenshot(QStringLiteral("resized"));
}

// The desktop behind the panel is a plain green, so black corners or a
// black see-through fill cannot pass for it.
TEST_F(X11PanelTest, WithoutACompositorThePanelIsOpaqueAndHasNoBlackCorners)
{
    const QColor desktop(0x3C, 0x8C, 0x5A);
    QProcess::execute(QStringLiteral("xsetroot"), { QStringLiteral("-solid"), desktop.name() });
    command(QStringLiteral("show"));
    ASSERT_TRUE(eventually([this] { return viewable(panelWindow); }));
    const QStringList numbers = frame().split(QLatin1Char(' '));
    ASSERT_EQ(numbers.size(), 5);
    const QRect panel(numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt(),
                      numbers[4].toInt());
    const auto picture = [this](const QString &name) {
        QThread::msleep(500);
        screenshot(name);
        return QImage(build_paths::artifact(QStringLiteral("overlay-x11-%1.png").arg(name)));
    };
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
            + std::abs(a.blue() - b.blue())
            <= 12;
    };
    const QPoint corner = panel.topLeft() + QPoint(1, 1);
    const QPoint glass = panel.topLeft() + QPoint(panel.width() / 2, 3);

    const QImage plain = picture(QStringLiteral("without-compositor"));
    ASSERT_FALSE(plain.isNull());
    EXPECT_TRUE(near(plain.pixelColor(corner), desktop))
        << plain.pixelColor(corner).name().toStdString();
    // Opaque: the green desktop does not tint the grey glass.
    const QColor fill = plain.pixelColor(glass);
    EXPECT_LE(std::abs(fill.green() - fill.red()), 6) << fill.name().toStdString();
    QProcess::execute(QStringLiteral("xsetroot"),
                      { QStringLiteral("-solid"), QStringLiteral("black") });
}

} // namespace

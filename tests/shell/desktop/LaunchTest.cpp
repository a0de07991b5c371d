// The real tesrano as a user meets it: the first start, a start after the
// guide, a second start with a link, the browser sign-in, quitting, and its
// command line.

#include "BuildPaths.h"
#include "DesktopFixture.h"

#include "store/Keychain.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpSocket>
#include <qcoro/qcorotask.h>

#include <csignal>

namespace {

QString startLink()
{
    return QStringLiteral("com.tesrano.desktop:/auth/start?provider=google");
}

class LaunchTest : public DesktopFixture {
protected:
    QStringList visibleWindows(qint64 pid)
    {
        const QString found = run(QStringLiteral("xdotool"),
                                  { QStringLiteral("search"), QStringLiteral("--all"),
                                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid), QStringLiteral(".") });
        return found.isEmpty() ? QStringList() : found.split(QLatin1Char('\n'));
    }

    // A browser that only notes which page it was asked to open.
    void installNotingBrowser()
    {
        const QString browser = path(QStringLiteral("bin/noting-browser"));
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >>\"$(dirname \"$0\")/../opened\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        extraEnvironment[QStringLiteral("BROWSER")] = browser;
    }

    struct Ended {
        int exitCode = -1;
        QString output;
        QString errors;
    };

    Ended runToEnd(const QStringList &arguments)
    {
        Ended ended;
        ended.output = run(build_paths::app(), arguments, &ended.exitCode, 30000, &ended.errors);
        return ended;
    }

    // Whether the process has FFmpeg's video decoder or scaler mapped.
    static bool videoCodecLoaded(qint64 pid)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
        if (!maps.open(QIODevice::ReadOnly))
            return false;
        const QByteArray mapped = maps.readAll();
        return mapped.contains("/libavcodec.so") || mapped.contains("/libswscale.so");
    }

    QStringList openedPages()
    {
        QFile file(path(QStringLiteral("opened")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

TEST_F(LaunchTest, firstStartShowsTheMainWindowWithTheGuideAndNoPanel)
{
    QProcess *app = startApp();
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] { return (main = mainWindow(app->processId())).has_value(); }));
    ASSERT_TRUE(settle([&] { return viewable(*main); }));
    EXPECT_EQ(visibleWindows(app->processId()), QStringList { *main }) << "no panel is shown";

    // The content below the menu bar keeps its size; the window is centred.
    const QSize shown = size(*main);
    EXPECT_EQ(shown.width(), 1120);
    EXPECT_GT(shown.height(), 690);
    EXPECT_LT(shown.height(), 690 + 60);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centre = position(*main) + QPoint(shown.width() / 2, shown.height() / 2);
    EXPECT_LE((centre - screen.center()).manhattanLength(), 80);
    snapshot(QStringLiteral("shell-first-start"));
    // The welcome's example call plays its clips: the decoder is loaded for
    // them.
    EXPECT_TRUE(settle([&] { return videoCodecLoaded(app->processId()); }));

    // Closing hides nothing away for good and quits nothing: with no tray
    // on this desktop the window is minimised.
    ASSERT_TRUE(giveKeyboardTo(*main));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("alt+F4") });
    ASSERT_TRUE(settle([&] { return iconic(*main); }));
    EXPECT_EQ(app->state(), QProcess::Running);

    // A second start brings it back.
    int exitCode = -1;
    run(build_paths::app(), {}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(settle([&] { return viewable(*main) && !iconic(*main); }));
}

TEST_F(LaunchTest, startAfterTheGuideWithAudioReadyPutsTheMainWindowAway)
{
    finishGuideAndAudioSetup();
    QProcess *app = startApp();
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] { return (main = mainWindow(app->processId())).has_value(); }));
    // With no tray on this desktop, put away means minimised, never gone.
    ASSERT_TRUE(settle([&] { return iconic(*main); }));
    EXPECT_FALSE(viewable(*main));
    // Openbox may go on naming the iconified window as active for a while;
    // what matters is that typing does not go to it.
    EXPECT_TRUE(settle([&] { return keyboardWindow() != *main; }, 5000));
    // The panel comes up in its place, without the keyboard.
    QStringList shown;
    ASSERT_TRUE(settle([&] { return (shown = visibleWindows(app->processId())).size() == 1; }));
    EXPECT_NE(shown.first(), *main);
    EXPECT_NE(keyboardWindow(), shown.first());
    snapshot(QStringLiteral("shell-start-after-guide"));
    // No clip plays past the guide: the video decoder and the codec
    // libraries it brings are never loaded.
    EXPECT_FALSE(videoCodecLoaded(app->processId()));
}

TEST_F(LaunchTest, secondStartWithAStartLinkRaisesTheWindowAndBeginsOneSignIn)
{
    installNotingBrowser();
    QProcess *app = startApp();
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] { return (main = mainWindow(app->processId())).has_value(); }));
    // The window asks to be activated once it is mapped; a minimise sent
    // before that request lands would be undone by it.
    ASSERT_TRUE(settle([&] { return viewable(*main) && activeWindow() == *main; }));

    for (int start = 0; start < 2; ++start) {
        // Qt may repeat a raised window's activation request once the window
        // is exposed again, which un-minimises it: minimise until it holds.
        ASSERT_TRUE(settle([&] {
            run(QStringLiteral("xdotool"), { QStringLiteral("windowminimize"), *main });
            return settle([&] { return iconic(*main); }, 1000);
        }));

        int exitCode = -1;
        run(build_paths::app(), { startLink() }, &exitCode);
        EXPECT_EQ(exitCode, 0);

        EXPECT_TRUE(settle([&] { return viewable(*main) && activeWindow() == *main; }))
            << "start " << start;
        // The first link begins the sign-in; the second finds it under way.
        EXPECT_TRUE(settle(
            [&] { return backend.count("POST", QStringLiteral("/v1/auth/desktop/start")) == 1; }));
    }
    const auto signIn = backend.signIn(backend.lastTransaction());
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->provider, QStringLiteral("google"));
    EXPECT_TRUE(settle([&] { return openedPages().size() == 1; }))
        << openedPages().join(' ').toStdString();
    snapshot(QStringLiteral("shell-start-link"));
}

TEST_F(LaunchTest, browserSignInThroughTheDesktopEndsSignedIn)
{
    // The stand-in browser loads the page from the fake backend and starts
    // the handler the .desktop file names, which is this build's tesrano.
    ASSERT_TRUE(QFile::link(build_paths::app(), path(QStringLiteral("bin/tesrano"))));
    extraEnvironment[QStringLiteral("BROWSER")]
        = build_paths::source(QStringLiteral("tests/signin/program/stand-in-browser"));
    extraEnvironment[QStringLiteral("TESRANO_DESKTOP_FILE")]
        = build_paths::source(QStringLiteral("data/com.tesrano.desktop.desktop"));
    extraEnvironment[QStringLiteral("TESRANO_BROWSER_LOG")] = path(QStringLiteral("browser.log"));

    QProcess *app = startApp({ QStringLiteral("--"), startLink() });
    ASSERT_TRUE(settle([&] {
        return backend.count("POST", QStringLiteral("/v1/auth/desktop/exchange")) == 1;
    })) << "browser: "
        << QFile(path(QStringLiteral("browser.log"))).exists();
    const Keychain keychain(keychainService());
    EXPECT_TRUE(settle([&] {
        const auto item = QCoro::waitFor(keychain.read(QStringLiteral("device-credential")));
        return item && item->has_value();
    }));
    EXPECT_EQ(app->state(), QProcess::Running);
}

TEST_F(LaunchTest, sigtermWithoutSessionQuitsAtOnce)
{
    QProcess *app = startApp();
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] { return (main = mainWindow(app->processId())).has_value(); }));
    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    ASSERT_TRUE(settle([&] { return app->state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
}

TEST_F(LaunchTest, ctrlQQuitsThroughTheMenu)
{
    QProcess *app = startApp();
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] { return (main = mainWindow(app->processId())).has_value(); }));
    ASSERT_TRUE(settle([&] { return viewable(*main); }));
    ASSERT_TRUE(giveKeyboardTo(*main));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+q") });
    ASSERT_TRUE(settle([&] { return app->state() == QProcess::NotRunning; }, 5000));
    EXPECT_EQ(app->exitCode(), 0);
}

TEST_F(LaunchTest, helpAndVersionPrintAndAnUnknownOptionIsRefusedWithoutAStartOrAHandOver)
{
    QFile project(build_paths::source(QStringLiteral("CMakeLists.txt")));
    ASSERT_TRUE(project.open(QIODevice::ReadOnly));
    const QString version
        = QRegularExpression(QStringLiteral("project\\(Tesrano VERSION ([0-9.]+)"))
              .match(QString::fromUtf8(project.readAll()))
              .captured(1);
    ASSERT_FALSE(version.isEmpty());
    struct Row {
        QString option;
        int exitCode;
        // What the whole of standard output matches; standard error is empty
        // but for a refusal.
        QString output;
        bool refused;
    };
    const QList<Row> rows {
        { QStringLiteral("--help"), 0,
          QStringLiteral("^Usage: .*\\n.*--version.*--render-previews.*links.*"), false },
        { QStringLiteral("--version"), 0,
          QStringLiteral("^tesrano ") + QRegularExpression::escape(version) + u'$', false },
        { QStringLiteral("--bogus"), 2, QStringLiteral("^$"), true },
    };
    const auto expectEnded = [&](const Row &row, const Ended &ended) {
        const std::string option = row.option.toStdString();
        EXPECT_EQ(ended.exitCode, row.exitCode) << option << ": " << ended.errors.toStdString();
        EXPECT_TRUE(QRegularExpression(row.output, QRegularExpression::DotMatchesEverythingOption)
                        .match(ended.output)
                        .hasMatch())
            << option << ": " << ended.output.toStdString();
        if (row.refused) {
            EXPECT_EQ(ended.errors.count(QLatin1Char('\n')), 1) << ended.errors.toStdString();
            EXPECT_TRUE(ended.errors.startsWith(QStringLiteral("tesrano: ")))
                << ended.errors.toStdString();
            EXPECT_TRUE(ended.errors.contains(QStringLiteral("'bogus'")))
                << ended.errors.toStdString();
            EXPECT_FALSE(ended.errors.contains(QStringLiteral("auth/start")))
                << "a link is never written out";
        } else {
            EXPECT_TRUE(ended.errors.isEmpty()) << option << ": " << ended.errors.toStdString();
        }
    };

    // Alone: none of them becomes the app; the single instance is never claimed.
    for (const Row &row : rows) {
        expectEnded(row, runToEnd({ row.option }));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("runtime/com.tesrano.desktop.instance"))))
            << row.option.toStdString() << " started the app";
    }

    // Without any display, over ssh or on a text console: the same, and a
    // plain start says in one line of its own what it lacks.
    droppedEnvironment = { QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                           QStringLiteral("WAYLAND_SOCKET"), QStringLiteral("QT_QPA_PLATFORM") };
    for (const Row &row : rows)
        expectEnded(row, runToEnd({ row.option }));
    const Ended start = runToEnd({});
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_TRUE(start.output.isEmpty()) << start.output.toStdString();
    EXPECT_TRUE(start.errors.startsWith(
        QStringLiteral("tesrano: Tesrano needs a graphical session, and none was found")))
        << start.errors.toStdString();
    EXPECT_EQ(start.errors.count(QLatin1Char('\n')), 1) << start.errors.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("runtime/com.tesrano.desktop.instance"))));
    droppedEnvironment.clear();

    // Beside a running app, with a link the desktop passes: none hands the
    // link over, so the app's main window stays away and no sign-in begins.
    installNotingBrowser();
    finishGuideAndAudioSetup();
    QProcess *app = startApp();
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] { return (main = mainWindow(app->processId())).has_value(); }));
    ASSERT_TRUE(settle([&] { return iconic(*main); }));
    for (const Row &row : rows)
        expectEnded(row, runToEnd({ row.option, QStringLiteral("--"), startLink() }));
    settle([] { return false; }, 1500);
    EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/auth/desktop/start")), 0);
    EXPECT_TRUE(openedPages().isEmpty());
    EXPECT_FALSE(viewable(*main));
    EXPECT_EQ(app->state(), QProcess::Running);

    // The same start without the option does hand its link over.
    const Ended plain = runToEnd({ QStringLiteral("--"), startLink() });
    EXPECT_EQ(plain.exitCode, 0) << plain.errors.toStdString();
    EXPECT_TRUE(settle(
        [&] { return backend.count("POST", QStringLiteral("/v1/auth/desktop/start")) == 1; }));
}

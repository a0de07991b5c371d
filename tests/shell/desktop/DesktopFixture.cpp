/*
 * Gives each test a private home folder, keyring service, fake backend and window manager, then
 * starts programs and reads the screen through xdotool, xwininfo and xprop. What ties it together
 * is environment(): it is built anew for each program started, so settings files and extra or
 * dropped variables have to be in place before startApp() or run(). Waiting goes through settle(),
 * which keeps this process's event loop turning so that the backend living in it can answer.
 * TearDown() quits the apps first, while window manager and backend still stand, and then removes
 * the keyring entries.
 */
#include "DesktopFixture.h"
#include "BuildPaths.h"

#include "DesktopProcess.h"
#include "SoundServer.h"
#include "backend/AuthService.h"
#include "backend/DeviceCredentials.h"
#include "store/Keychain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <csignal>

void DesktopFixture::SetUp()
{
    ASSERT_TRUE(m_home.isValid());
    // A fresh UUID per test keeps keyring entries of tests running side by side apart.
    // environment() hands the same name to the app, and TearDown() clears it.
    m_keychainService = QStringLiteral("com.tesrano.tests.shell.")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    for (const char *folder : { "config/Tesrano", "data", "cache", "runtime", "bin" })
        ASSERT_TRUE(QDir().mkpath(path(QString::fromLatin1(folder))));
    // The XDG rules want the runtime folder open to its owner alone (mode 0700).
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The backend has to listen before its origin is read for the settings below.
    ASSERT_TRUE(backend.listen());
    writeSettings({ { QStringLiteral("gateway.base"), backend.origin() } });
    // Comes last, since the window manager gets environment() too, which names the folders and the
    // keyring service made above.
    startWindowManager();
}

void DesktopFixture::signIn()
{
    // These are the default settings of the test process, where AuthService runs here; the app's
    // own file under m_home got the same address in SetUp().
    QSettings().setValue(QStringLiteral("gateway.base"), backend.origin());
    // Saved under the service name that environment() passes on, so an app started afterwards
    // looks in the same place.
    AuthService auth(Keychain(keychainService()), false, {});
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    ASSERT_TRUE(credentials);
    const auto saved = QCoro::waitFor(auth.save(*credentials));
    ASSERT_TRUE(saved) << saved.error().description().toStdString();
}

void DesktopFixture::TearDown()
{
    for (const auto &app : m_apps) {
        // An app that is already down is only checked for a crash: its exit code is the test's to
        // judge. One killed through killApp() is in m_killed and passes.
        if (app->state() == QProcess::NotRunning) {
            // An app that crashed while no check looked would pass unseen.
            if (app->exitStatus() == QProcess::CrashExit
                && std::find(m_killed.begin(), m_killed.end(), app.get()) == m_killed.end())
                ADD_FAILURE() << "the app crashed (signal " << app->exitCode() << ")";
            continue;
        }
        app->terminate();
        // The fake backend answers in this process: keep its loop turning,
        // or an app that ends a session at its quit waits out its bound for
        // an answer that cannot come.
        if (!settle([&] { return app->state() == QProcess::NotRunning; }, 20000)) {
            // A non-fatal failure, so the remaining apps, the window manager and the keyring are
            // still cleaned up.
            ADD_FAILURE() << "the app did not quit on SIGTERM";
            app->kill();
            app->waitForFinished();
            continue;
        }
        // A process that dies of SIGTERM itself reads as CrashExit, so this holds the app to
        // catching the signal and leaving with code 0.
        EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app->exitCode(), 0);
    }
    stopWindowManager();
    // The results are dropped: a test that stored none of these accounts does not fail here.
    const Keychain keychain(m_keychainService);
    for (const char *account : { "device-credential", "pending-login", "installation" })
        (void)QCoro::waitFor(keychain.remove(QString::fromLatin1(account)));
}

QProcessEnvironment DesktopFixture::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The sound server's socket stays where the services put it.
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // Uses the runtime folder read before XDG_RUNTIME_DIR is replaced below: /run/user/1000 gives
    // unix:/run/user/1000/pulse/native. A PULSE_SERVER already set wins.
    if (!env.contains(QStringLiteral("PULSE_SERVER")) && !runtime.isEmpty())
        env.insert(QStringLiteral("PULSE_SERVER"),
                   QStringLiteral("unix:") + runtime + QStringLiteral("/pulse/native"));
    // In the sanitizer build the app's own leaks are found by the unit tests:
    // here the guide's clips play, and FFmpeg's hardware probing leaves
    // blocks of drivers it loads and unloads again, which no suppression
    // can name.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":detect_leaks=0"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    env.insert(QStringLiteral("TESRANO_KEYCHAIN_SERVICE"), m_keychainService);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The test's bin folder goes in front, so a program put there stands in for the system's when
    // the started program looks it up by name.
    env.insert(QStringLiteral("PATH"),
               path(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    // Applied after the fixed values, so a test can override any of them. Removal comes last: a
    // name both added and dropped ends up absent.
    for (const auto &[name, value] : extraEnvironment)
        env.insert(name, value);
    for (const QString &name : droppedEnvironment)
        env.remove(name);
    return env;
}

void DesktopFixture::writeSettings(const std::map<QString, QVariant> &values)
{
    // Keys not given keep their values, so calls add up. The file is written at the latest when
    // this object goes out of scope, before the caller can start the app.
    QSettings settings(path(QStringLiteral("config/Tesrano/Tesrano.conf")), QSettings::IniFormat);
    for (const auto &[key, value] : values)
        settings.setValue(key, value);
}

void DesktopFixture::finishGuideAndAudioSetup()
{
    writeSettings({ { QStringLiteral("onboarding.v2.complete"), true },
                    { QStringLiteral("audioSetup.v1.complete"), true },
                    { QStringLiteral("quickListeningConsent.v1"), true } });
}

QProcess *DesktopFixture::startApp(const QStringList &arguments)
{
    auto app = std::make_unique<QProcess>();
    app->setProcessEnvironment(environment());
    if (appErrorsFile.isEmpty()) {
        app->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    } else {
        // Only standard output is forwarded here, which leaves standard error free for the file.
        // Each start empties that file first.
        app->setProcessChannelMode(QProcess::ForwardedOutputChannel);
        app->setStandardErrorFile(appErrorsFile);
    }
    endWithTest(*app);
    app->start(build_paths::app(), arguments);
    EXPECT_TRUE(app->waitForStarted());
    // m_apps keeps ownership until the fixture is destroyed. Callers get a plain pointer that
    // stays valid when more apps are added, as only the unique_ptrs move.
    m_apps.push_back(std::move(app));
    return m_apps.back().get();
}

void DesktopFixture::killApp(QProcess *app)
{
    // Noted before the signal goes out, so TearDown() accepts the crash exit. The app must still
    // be running: an ended QProcess has process id 0, which kill() takes as the caller's whole
    // process group.
    m_killed.push_back(app);
    ASSERT_EQ(::kill(static_cast<pid_t>(app->processId()), SIGKILL), 0);
    ASSERT_TRUE(settle([&] { return app->state() == QProcess::NotRunning; }));
}

QString DesktopFixture::startWithPanel()
{
    finishGuideAndAudioSetup();
    const qint64 pid = startApp()->processId();
    std::optional<QString> panel;
    EXPECT_TRUE(settle([&] {
        panel = window(pid, QStringLiteral("Tesrano"));
        return panel && viewable(*panel);
    })) << "the panel does not show";
    return panel.value_or(QString());
}

QString DesktopFixture::run(const QString &program, const QStringList &arguments, int *exitCode,
                            int timeoutMs, QString *errors)
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // The fake backend answers in this process: keep its loop turning.
    const bool finished
        = settle([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    // A program that timed out or died of a signal gives -1; otherwise its own code. Output
    // written before a timeout is still returned.
    if (exitCode)
        *exitCode
            = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    if (errors)
        *errors = QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

std::optional<QString> DesktopFixture::window(qint64 pid, const QString &title)
{
    // xdotool joins its conditions with "or" unless told otherwise: the app's
    // other windows (the panel) would match on the pid alone.
    const QString found
        = run(QStringLiteral("xdotool"),
              { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                QString::number(pid), QStringLiteral("--name"),
                QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$') });
    if (found.isEmpty())
        return std::nullopt;
    // xdotool prints one window id per line; the first match is taken.
    return found.split(QLatin1Char('\n')).first();
}

std::optional<QString> DesktopFixture::panelWindow(qint64 pid)
{
    const QString found
        = run(QStringLiteral("xdotool"),
              { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--pid"),
                QString::number(pid), QStringLiteral("--name"), QStringLiteral("^Tesrano$") });
    for (const QString &candidate : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Width tells the panel from a tray icon of the same title: a 24 pixel icon is passed
        // over. So is a window that vanished since the search, as size() then reads 0.
        if (size(candidate).width() >= 400)
            return candidate;
    }
    return std::nullopt;
}

bool DesktopFixture::viewable(const QString &window)
{
    // True for a mapped window even when others cover it. For a window that is gone, xwininfo
    // prints no map state and the answer is false.
    return run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window })
        .contains(QStringLiteral("Map State: IsViewable"));
}

bool DesktopFixture::iconic(const QString &window)
{
    // The window manager sets WM_STATE, so this needs one running.
    return run(QStringLiteral("xprop"),
               { QStringLiteral("-id"), window, QStringLiteral("WM_STATE") })
        .contains(QStringLiteral("window state: Iconic"));
}

QString DesktopFixture::activeWindow()
{
    return run(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") });
}

QString DesktopFixture::keyboardWindow()
{
    return run(QStringLiteral("xdotool"), { QStringLiteral("getwindowfocus") });
}

bool DesktopFixture::giveKeyboardTo(const QString &window)
{
    // A busy window manager may name the window active before the keyboard
    // follows, or miss the activation of a window that is still mapping: a
    // key pressed then goes elsewhere and the test waits for nothing.
    return settle([&] {
        // --sync waits for the activation and may wait long, hence the 3 second bound. With the 2
        // seconds below, a round takes up to about 5, so the default 15 seconds of settle() allow
        // about three tries.
        run(QStringLiteral("xdotool"),
            { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window }, nullptr, 3000);
        return settle([&] { return keyboardWindow() == window; }, 2000);
    });
}

bool DesktopFixture::takesKeyboard(const QString &window)
{
    // Never activates the window itself, unlike giveKeyboardTo(), which would hide an app that
    // fails to take the keyboard.
    return settle([&] { return keyboardWindow() == window; }, 5000);
}

QSize DesktopFixture::size(const QString &window)
{
    const QString info = run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window });
    const auto width = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
    const auto height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
    // Without a match the captured text is empty and toInt() gives 0, so an unreadable window has
    // size 0 x 0.
    return QSize(width.captured(1).toInt(), height.captured(1).toInt());
}

QPoint DesktopFixture::position(const QString &window)
{
    const QString info = run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), window });
    // Counted from the screen's corner; the sign is allowed for because a window can hang over the
    // left or top edge.
    const auto x
        = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto y
        = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

bool DesktopFixture::settle(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tried before the clock is read, so it runs at least once, and a true one
    // returns without waiting. A slow condition can overrun the bound, since it is never cut
    // short.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Besides the backend's answers, this delivers the QProcess state changes that many
        // conditions wait for.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

void DesktopFixture::snapshot(const QString &name)
{
    // The tests that listen run under both sound servers at once: those
    // under PipeWire keep their pictures apart instead of writing over the
    // others' pictures of the same name.
    const QString folder = build_paths::artifact(
        sound_server::kind() == sound_server::Kind::pipeWire ? QStringLiteral("pipewire")
                                                             : QString());
    QDir().mkpath(folder);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(screen.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

void DesktopFixture::useWindowManager(TestWindowManager kind)
{
    // An X screen takes one window manager at a time, so the old one has to be gone before the
    // next starts.
    stopWindowManager();
    startWindowManager(kind);
}

void DesktopFixture::startWindowManager(TestWindowManager kind)
{
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessEnvironment(environment());
    const auto up = startTestWindowManager(*m_windowManager, kind);
    ASSERT_TRUE(up) << up.error().toStdString();
}

void DesktopFixture::stopWindowManager()
{
    // TearDown() also runs after a SetUp() that failed before a window manager was started.
    if (!m_windowManager)
        return;
    m_windowManager->terminate();
    if (!m_windowManager->waitForFinished(5000)) {
        m_windowManager->kill();
        m_windowManager->waitForFinished();
    }
    m_windowManager.reset();
}

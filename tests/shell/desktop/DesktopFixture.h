#pragma once

#include "DesktopProcess.h"
#include "FakeBackend.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The real tesrano on the X server of scripts/with-services, under an
// Openbox that the fixture starts and stops, against a fake backend over
// loopback, driven from outside with xdotool as a user would. Each test
// has settings, data, a runtime folder (so a single-instance channel of its
// own) and a keyring service of its own.
class DesktopFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The environment of every program the test starts.
    QProcessEnvironment environment() const;
    // Writes the app's settings before it starts.
    void writeSettings(const std::map<QString, QVariant> &values);
    // The guide finished, the audio check passed and agreed to.
    void finishGuideAndAudioSetup();
    // Signed in for the fake backend, as by an earlier run: the app started
    // after it may open a live session.
    void signIn();

    // Replaces the window manager the fixture started with another.
    void useWindowManager(TestWindowManager kind);

    QProcess *startApp(const QStringList &arguments = {});
    // Ends an app started here as a crash ends it: the one way an app of the
    // test may end on a signal without failing it.
    void killApp(QProcess *app);
    // Starts the app after the guide; gives its panel once it shows, or an
    // empty text (with a failure) when it does not.
    QString startWithPanel();
    // Runs a program to its end (bounded) and returns its standard output,
    // trimmed; `errors` gets its standard error as written.
    QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr,
                int timeoutMs = 20000, QString *errors = nullptr);
    // The top-level window of `pid` with exactly this title, mapped or not.
    std::optional<QString> window(qint64 pid, const QString &title);
    static QString mainWindowTitle() { return QStringLiteral("Tesrano — AI Interview Assistant"); }
    std::optional<QString> mainWindow(qint64 pid) { return window(pid, mainWindowTitle()); }
    // The assistant panel of `pid`; a tray icon of the app bears its title too.
    std::optional<QString> panelWindow(qint64 pid);
    bool viewable(const QString &window);
    bool iconic(const QString &window);
    QString activeWindow();
    // The top-level window the keyboard goes to, whatever the window manager
    // still names as active.
    QString keyboardWindow();
    // Activates `window` until the keyboard goes to it, as a click on it
    // would; false when it never does.
    bool giveKeyboardTo(const QString &window);
    // Waits for the keyboard to go to `window` by itself, as it should to a
    // dialog the app opens; false when it never does. Keys typed before then
    // would reach the window behind.
    bool takesKeyboard(const QString &window);
    QSize size(const QString &window);
    QPoint position(const QString &window);

    static bool settle(const std::function<bool()> &done, int timeoutMs = 15000);
    // The whole screen into the build's artifacts folder.
    void snapshot(const QString &name);

    QString path(const QString &relative) const { return m_home.filePath(relative); }
    QString keychainService() const { return m_keychainService; }

    FakeBackend backend;
    // Added to the environment of the programs started after it is set.
    std::map<QString, QString> extraEnvironment;
    // Taken out of the environment of the programs started after it is set.
    QStringList droppedEnvironment;
    // Where the standard error of apps started after it is set goes; the
    // test's own standard error when empty.
    QString appErrorsFile;

private:
    void startWindowManager(TestWindowManager kind = TestWindowManager::openbox);
    void stopWindowManager();

    QTemporaryDir m_home;
    QString m_keychainService;
    std::unique_ptr<QProcess> m_windowManager;
    std::vector<std::unique_ptr<QProcess>> m_apps;
    std::vector<const QProcess *> m_killed;
};

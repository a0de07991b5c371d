#pragma once

#include <QProcess>
#include <QString>

#include <expected>

// Programs a desktop test starts end with the test's own process: a test
// killed at its time limit must not leave a window manager or an app on the
// shared X server, holding key grabs and windows for the tests after it.
void endWithTest(QProcess &process);

enum class TestWindowManager {
    // Openbox without its Ctrl+Alt key bindings: its stock bindings grab
    // Ctrl+Alt+arrows, which are this app's own shortcuts.
    openbox,
    // Openbox as Debian ships it, Ctrl+Alt+arrows switching desktops.
    stockOpenbox,
    // Xfce's window manager as it comes, without its compositor.
    xfwm4,
};

// The window manager, started to end with the test, once it manages the
// screen. The error says why it did not come up.
[[nodiscard]] std::expected<void, QString>
startTestWindowManager(QProcess &process, TestWindowManager kind = TestWindowManager::openbox);

// For a script that starts programs of its own: it leads a new process group,
// and `endGroup` with its process id ends all it started, even after the
// script itself has ended.
void endWithTestAsGroup(QProcess &process);
void endGroup(qint64 leader);

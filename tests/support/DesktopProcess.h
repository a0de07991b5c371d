#pragma once

#include <QProcess>

// Programs a desktop test starts end with the test's own process: a test
// killed at its time limit must not leave a window manager or an app on the
// shared X server, holding key grabs and windows for the tests after it.
void endWithTest(QProcess &process);

// Openbox without its Ctrl+Alt key bindings, started to end with the test:
// its stock ones grab Ctrl+Alt+arrows, which are this app's own shortcuts.
// False when the window manager could not be started.
[[nodiscard]] bool startTestWindowManager(QProcess &process);

#pragma once

#include "overlay/shortcuts/ShortcutService.h"

#include <memory>

class QProcessEnvironment;
class QSettings;

// Whether the desktop session of `environment` is a Wayland one: its session
// type says so, or a Wayland display is there to connect to.
bool waylandSession(const QProcessEnvironment &environment);

// The shortcut service on the desktop's X server (the application's own
// connection), registered at once.
std::unique_ptr<ShortcutService> makeSystemShortcuts(QSettings &settings);

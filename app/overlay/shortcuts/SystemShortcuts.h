#pragma once

#include "overlay/shortcuts/ShortcutService.h"

#include <memory>

class QSettings;

// The shortcut service on the desktop's X server (the application's own
// connection), registered at once.
std::unique_ptr<ShortcutService> makeSystemShortcuts(QSettings &settings);

#pragma once

#include "model/ShortcutAction.h"

#include <QString>

// Fixed facts of each shortcut action. Key codes are logical positions on a
// US keyboard (0 is A, 49 Space); they are what the settings store.
namespace ShortcutDefaults {

// English only, never translated.
QString title(ShortcutAction action);
quint32 keyCode(ShortcutAction action);
// Whether the action is also grabbed with Shift (the moves, in bigger steps).
bool hasShiftVariant(ShortcutAction action);

} // namespace ShortcutDefaults

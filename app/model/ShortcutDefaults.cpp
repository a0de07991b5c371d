/*
 * Holds the fixed title, key code and Shift rule of each shortcut action as plain switches without
 * state. They have no default branch, so a compiler that checks enum switches can point out an
 * action that was added but not handled.
 */
#include "ShortcutDefaults.h"

namespace ShortcutDefaults {

QString title(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle:
        return QStringLiteral("Show assistant");
    case ShortcutAction::focus:
        return QStringLiteral("Focus composer");
    case ShortcutAction::ask:
        return QStringLiteral("Ask selected context");
    case ShortcutAction::pause:
        return QStringLiteral("Pause / resume");
    case ShortcutAction::stop:
        return QStringLiteral("Stop session");
    case ShortcutAction::left:
        return QStringLiteral("Move left");
    case ShortcutAction::right:
        return QStringLiteral("Move right");
    case ShortcutAction::up:
        return QStringLiteral("Move up");
    case ShortcutAction::down:
        return QStringLiteral("Move down");
    }
    return {};
}

quint32 keyCode(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle:
        return 49;
    case ShortcutAction::focus:
        return 36;
    case ShortcutAction::ask:
        return 0;
    case ShortcutAction::pause:
        return 35;
    case ShortcutAction::stop:
        return 1;
    case ShortcutAction::left:
        return 123;
    case ShortcutAction::right:
        return 124;
    case ShortcutAction::up:
        // The codes do not follow the order of the enum: up is 126 and down is 125, so they cannot
        // be counted on from left.
        return 126;
    case ShortcutAction::down:
        return 125;
    }
    // Zero is also the code of `ask`, so a caller cannot read it as "no key".
    return 0;
}

bool hasShiftVariant(ShortcutAction action)
{
    // True for the four moves only.
    return action == ShortcutAction::left || action == ShortcutAction::right
        || action == ShortcutAction::up || action == ShortcutAction::down;
}

} // namespace ShortcutDefaults

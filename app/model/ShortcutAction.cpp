/*
 * Turns shortcut actions into names and back. The way back compares against toString() for each
 * listed action, so a new action needs a case here and a place in allShortcutActions.
 */
#include "ShortcutAction.h"

QString toString(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle:
        return QStringLiteral("toggle");
    case ShortcutAction::focus:
        return QStringLiteral("focus");
    case ShortcutAction::ask:
        return QStringLiteral("ask");
    case ShortcutAction::pause:
        return QStringLiteral("pause");
    case ShortcutAction::stop:
        return QStringLiteral("stop");
    case ShortcutAction::left:
        return QStringLiteral("left");
    case ShortcutAction::right:
        return QStringLiteral("right");
    case ShortcutAction::up:
        return QStringLiteral("up");
    case ShortcutAction::down:
        return QStringLiteral("down");
    }
    return {};
}

std::optional<ShortcutAction> shortcutActionFromString(const QString &text)
{
    for (ShortcutAction action : allShortcutActions) {
        // The match is exact: "ask" gives an action, while "Ask" or an empty text gives none.
        if (toString(action) == text)
            return action;
    }
    return std::nullopt;
}

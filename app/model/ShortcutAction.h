#pragma once

#include <QString>

#include <array>
#include <optional>

// The global shortcut actions, in the order the shortcut settings list them.
enum class ShortcutAction { toggle, focus, ask, pause, stop, left, right, up, down };

inline constexpr std::array<ShortcutAction, 9> allShortcutActions {
    ShortcutAction::toggle, ShortcutAction::focus, ShortcutAction::ask,
    ShortcutAction::pause,  ShortcutAction::stop,  ShortcutAction::left,
    ShortcutAction::right,  ShortcutAction::up,    ShortcutAction::down,
};

QString toString(ShortcutAction action);
std::optional<ShortcutAction> shortcutActionFromString(const QString &text);

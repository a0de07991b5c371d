/*
 * Supplies the labels for the default shortcuts by joining a fixed "Ctrl+Alt+" prefix to a key
 * name chosen per action. The labels are built afresh on each call and depend on no stored state.
 */
#include "shell/StandInShortcuts.h"

namespace {

QString defaultKey(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle:
        return QStringLiteral("Space");
    case ShortcutAction::focus:
        return QStringLiteral("Return");
    case ShortcutAction::ask:
        return QStringLiteral("A");
    case ShortcutAction::pause:
        return QStringLiteral("P");
    case ShortcutAction::stop:
        return QStringLiteral("S");
    case ShortcutAction::left:
        return QStringLiteral("Left");
    case ShortcutAction::right:
        return QStringLiteral("Right");
    case ShortcutAction::up:
        return QStringLiteral("Up");
    case ShortcutAction::down:
        return QStringLiteral("Down");
    }
    // Reached only by a value outside the listed actions; its label would then be the bare prefix.
    return {};
}

} // namespace

std::map<ShortcutAction, QString> StandInShortcuts::labels() const
{
    // For example, toggle maps to "Ctrl+Alt+Space" and left to "Ctrl+Alt+Left".
    std::map<ShortcutAction, QString> labels;
    for (const ShortcutAction action : allShortcutActions)
        labels.emplace(action, QStringLiteral("Ctrl+Alt+") + defaultKey(action));
    return labels;
}

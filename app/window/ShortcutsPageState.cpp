/*
 * Combines the key labels and the typed keys, each looked up by action, into an ordered list of
 * rows, and passes the conflict messages through unchanged.
 */
#include "ShortcutsPageState.h"

namespace {

QString entry(const std::map<ShortcutAction, QString> &values, ShortcutAction action)
{
    const auto found = values.find(action);
    return found == values.end() ? QString() : found->second;
}

} // namespace

ShortcutsPageState ShortcutsPageState::make(const std::map<ShortcutAction, QString> &labels,
                                            const QStringList &conflicts,
                                            const std::map<ShortcutAction, QString> &edits)
{
    ShortcutsPageState state;
    state.conflicts = conflicts;
    for (const ShortcutAction action : allShortcutActions)
        state.rows.push_back({ action, entry(labels, action), entry(edits, action) });
    return state;
}

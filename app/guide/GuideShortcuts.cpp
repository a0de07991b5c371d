/*
 * Turns the shortcut service's labels, taken keys and reach into the key caps and the note for
 * guide steps 3 and 4. Labels are looked up by action, compared as plain text with the taken list,
 * and stripped of their modifiers for the movement caps. The note is built from those same
 * strings, so a label and its taken key must be spelled alike to match. Nothing is kept between
 * calls.
 */
#include "guide/GuideShortcuts.h"

#include "model/ShortcutReachNote.h"
#include "model/TakenShortcutsNote.h"

#include <array>

namespace {

const QString modifiers = QStringLiteral("Ctrl+Alt+");
const QString shifted = QStringLiteral("Ctrl+Alt+Shift+");

const std::array<std::pair<ShortcutAction, const char *>, 4> movements { {
    { ShortcutAction::up, "↑" },
    { ShortcutAction::left, "←" },
    { ShortcutAction::down, "↓" },
    { ShortcutAction::right, "→" },
} };

QString labelOf(const std::map<ShortcutAction, QString> &labels, ShortcutAction action,
                const QString &fallback)
{
    const auto found = labels.find(action);
    return found != labels.end() ? found->second : fallback;
}

} // namespace

GuideShortcuts guideShortcuts(int step, const std::map<ShortcutAction, QString> &labels,
                              const QStringList &taken, ShortcutReach reach, const Translate &t)
{
    GuideShortcuts shortcuts;
    const QString toggle
        = labelOf(labels, ShortcutAction::toggle, modifiers + QStringLiteral("Space"));
    const QString focus = labelOf(labels, ShortcutAction::focus, QString());
    const bool focusHeld = !focus.isEmpty() && !taken.contains(focus);
    // With both keys taken the cap stays on toggle, and the step 3 test below then holds. A
    // missing focus label counts as no alternative.
    shortcuts.focusKey = taken.contains(toggle) && focusHeld ? focus : toggle;

    // The movement shortcuts, and their larger steps with Shift.
    QStringList movementLabels;
    for (const auto &[action, glyph] : movements) {
        const QString label = labelOf(labels, action, QString());
        // A label without this exact prefix, an empty one included, shows the arrow and stays out
        // of the note. "Ctrl+Alt+J" gives the cap "J" and adds "Ctrl+Alt+J" and "Ctrl+Alt+Shift+J"
        // to the candidates.
        if (!label.startsWith(modifiers)) {
            shortcuts.movementKeys[action] = QString::fromUtf8(glyph);
            continue;
        }
        const QString key = label.mid(modifiers.size());
        shortcuts.movementKeys[action] = key;
        movementLabels << label << shifted + key;
    }

    // Step 3 shows one key: the note comes only when that one is held
    // elsewhere, and then names both that could have served.
    QStringList named;
    if (step == 3 && taken.contains(shortcuts.focusKey))
        named = { toggle, focus };
    else if (step == 4)
        named = movementLabels;
    QStringList held;
    for (const QString &key : taken) {
        if (!key.isEmpty() && named.contains(key))
            held.append(key);
    }
    QStringList note { TakenShortcutsNote::text(held, TakenShortcutsNote::Form::full, t) };
    if (step == 3 || step == 4)
        note.append(ShortcutReachNote::text(reach, ShortcutReachNote::Form::full, t));
    // Empty parts go before the join: one text alone gets no stray space, and two empty ones leave
    // the note empty.
    note.removeAll(QString());
    shortcuts.note = note.join(QLatin1Char(' '));
    return shortcuts;
}

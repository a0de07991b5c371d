#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the panel's status line and the guide say of global shortcuts another
// program holds, in the words of both: the keys, and where to change them.
namespace TakenShortcutsNote {

using Translate = std::function<QString(const QString &english, const QString &arabic)>;

enum class Form {
    // Every key in full: "Taken by another program: Ctrl+Alt+←, Ctrl+Alt+→.
    // Choose other keys on the Shortcuts page."
    full,
    // The keys that share their modifiers written once: "Ctrl+Alt+← →".
    grouped,
    // No keys, only the page: for a line too narrow for any list.
    page,
};

// Empty for no keys.
QString text(const QStringList &keys, Form form, const Translate &t);

// The first form, fullest first, that `fits`; the page form when none does.
QString fitted(const QStringList &keys, const std::function<bool(const QString &)> &fits,
               const Translate &t);

} // namespace TakenShortcutsNote

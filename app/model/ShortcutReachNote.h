#pragma once

#include "ShortcutReach.h"

#include <QString>

#include <functional>

// What the panel's status line, the guide and the Shortcuts page say of
// where the global shortcuts act, when that is not every window.
namespace ShortcutReachNote {

using Translate = std::function<QString(const QString &english, const QString &arabic)>;

enum class Form {
    // The whole account, for the guide and the Shortcuts page.
    full,
    // One line of the narrowest panel.
    brief,
};

// Empty where the shortcuts act everywhere.
QString text(ShortcutReach reach, Form form, const Translate &t);

} // namespace ShortcutReachNote

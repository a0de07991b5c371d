#pragma once

#include "ShortcutAction.h"
#include "ShortcutReach.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

// What the model and the Shortcuts page need of the global shortcut service.
class ShortcutPort {
public:
    virtual ~ShortcutPort() = default;

    // Display label of each registered action in the current keyboard layout.
    virtual std::map<ShortcutAction, QString> labels() const = 0;

    // Registration failures of the last registration, or the last refused
    // reassignment, for the user to read.
    virtual QStringList conflicts() const = 0;
    // The combinations of the current registration that another program
    // holds, as labels ("Ctrl+Alt+←", "Ctrl+Alt+Shift+←"); none when there
    // is no display to grab on, which reach() tells.
    virtual QStringList unavailableKeys() const = 0;
    // Which windows the shortcuts of the current registration act in.
    virtual ShortcutReach reach() const = 0;
    // Gives `action` the key the user typed, or refuses it in conflicts().
    virtual void reassign(ShortcutAction action, const QString &key) = 0;
    // Returns every action to its default key.
    virtual void reset() = 0;

    // Set by the owner; called on the main thread when a shortcut is pressed,
    // with true for the Shift variant of a move.
    std::function<void(ShortcutAction, bool)> action;
    // Set by the model; called on the main thread after the labels, the
    // conflicts or the unavailable keys changed.
    std::function<void()> onPublishedChange;
};

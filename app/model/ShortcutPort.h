#pragma once

#include "ShortcutAction.h"

#include <QString>

#include <functional>
#include <map>

// What the model needs of the global shortcut service.
class ShortcutPort {
public:
    virtual ~ShortcutPort() = default;

    // Display label of each registered action in the current keyboard layout.
    virtual std::map<ShortcutAction, QString> labels() const = 0;

    // Set by the owner; called on the main thread when a shortcut is pressed,
    // with true for the Shift variant of a move.
    std::function<void(ShortcutAction, bool)> action;
};

#pragma once

#include <QString>

#include <functional>

// What the keys show in the current keyboard layout.
class KeyLabeler {
public:
    virtual ~KeyLabeler() = default;

    // The text of the key at logical position `code` in the current layout
    // and group without modifiers; empty when the key shows none.
    virtual QString keyText(quint32 code) const = 0;

    // Set by the owner; called when the layout or its group changes.
    std::function<void()> layoutChanged;
};

#pragma once

#include "model/ShortcutPort.h"

// Stands in for the global shortcut service until it exists: registers no
// key and names each action's default Ctrl+Alt key.
class StandInShortcuts final : public ShortcutPort {
public:
    std::map<ShortcutAction, QString> labels() const override;
};

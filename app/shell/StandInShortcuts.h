#pragma once

#include "model/ShortcutPort.h"

// Stands in for the global shortcut service until it exists: registers no
// key, names each action's default Ctrl+Alt key and takes no other key.
class StandInShortcuts final : public ShortcutPort {
public:
    std::map<ShortcutAction, QString> labels() const override;
    QStringList conflicts() const override { return {}; }
    void reassign(ShortcutAction, const QString &) override { }
    void reset() override { }
};

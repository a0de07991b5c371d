#pragma once

#include "model/ShortcutAction.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// What the Shortcuts page shows: the messages above the card and one row per
// action in the settings' order.
struct ShortcutsPageState {
    struct Row {
        ShortcutAction action;
        QString label;
        QString typed;
        bool operator==(const Row &) const = default;
    };

    QStringList conflicts;
    std::vector<Row> rows;

    // `edits` are the page's typed keys; an action without one shows an
    // empty field, as does one without a label.
    static ShortcutsPageState make(const std::map<ShortcutAction, QString> &labels,
                                   const QStringList &conflicts,
                                   const std::map<ShortcutAction, QString> &edits);
    bool operator==(const ShortcutsPageState &) const = default;
};

#pragma once

#include <QHash>
#include <QString>

// The small translation tables for interface languages beyond English and
// Arabic: language code -> exact English text -> translation. Only a few of
// the most visible texts are translated; every other text stays English.
namespace InterfaceStrings {

using Table = QHash<QString, QString>;

// Built once on first use (also under concurrent first use), never changed.
const QHash<QString, Table> &values();

} // namespace InterfaceStrings

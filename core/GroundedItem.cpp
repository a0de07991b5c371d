/*
 * Converts a grounded item to JSON and back. An absent owner or deadline leaves its key out, and
 * reading takes a missing key as absent, so absent and empty text stay distinct.
 */
#include "GroundedItem.h"

#include "JsonObjectReader.h"
#include "UuidText.h"

#include <QJsonArray>

QJsonObject GroundedItem::toJson() const
{
    QJsonArray sources;
    for (const QUuid &id : sourceIDs)
        sources.append(uuidText(id));
    QJsonObject object { { QStringLiteral("text"), text },
                         { QStringLiteral("sourceIDs"), sources } };
    if (owner)
        object.insert(QStringLiteral("owner"), *owner);
    if (deadline)
        object.insert(QStringLiteral("deadline"), *deadline);
    return object;
}

std::expected<GroundedItem, JsonError> GroundedItem::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    // Braced initialisers run in written order, so with several bad fields the first one listed
    // here is reported.
    GroundedItem item {
        .text = in.string(QStringLiteral("text")),
        .sourceIDs = in.uuidList(QStringLiteral("sourceIDs")),
        .owner = in.optionalString(QStringLiteral("owner")),
        .deadline = in.optionalString(QStringLiteral("deadline")),
    };
    return in.finish(std::move(item));
}

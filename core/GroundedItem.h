#pragma once

#include "JsonError.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// One point or action of generated notes, with the final transcript segments
// it rests on (in the backend's order, repeats kept).
struct GroundedItem {
    QString text;
    QList<QUuid> sourceIDs;
    std::optional<QString> owner;
    // Free text as the backend gave it; never read as a date.
    std::optional<QString> deadline;

    bool operator==(const GroundedItem &) const = default;

    QJsonObject toJson() const;
    [[nodiscard]] static std::expected<GroundedItem, JsonError> fromJson(const QJsonObject &object);
};

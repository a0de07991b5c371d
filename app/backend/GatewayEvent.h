#pragma once

#include "JsonError.h"
#include "TranscriptSegment.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

// One server message of the live speech socket. Only "type" is required; an
// optional key that is absent or null gives no value, and a "segment" that is
// not a whole transcript segment makes the message unreadable.
struct GatewayEvent {
    QString type;
    std::optional<TranscriptSegment> segment;
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<QString> reason;

    [[nodiscard]] static std::expected<GatewayEvent, JsonError> fromJson(const QByteArray &bytes);

    bool operator==(const GatewayEvent &) const = default;
};

#pragma once

#include "JsonError.h"
#include "SpeechEvent.h"

#include <QByteArray>

#include <expected>

namespace GatewayEvent {

// Reads one server message of the live speech socket. Only "type" is
// required; an optional key that is absent or null gives no value, and a
// "segment" that is not a whole transcript segment makes the message
// unreadable.
[[nodiscard]] std::expected<SpeechEvent, JsonError> fromJson(const QByteArray &bytes);

} // namespace GatewayEvent

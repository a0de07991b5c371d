/*
 * Parses the bytes as a JSON object and copies its fields into a SpeechEvent, giving a JsonError
 * if either stage fails.
 */
#include "backend/GatewayEvent.h"

#include "JsonObjectReader.h"

std::expected<SpeechEvent, JsonError> GatewayEvent::fromJson(const QByteArray &bytes)
{
    const auto object = JsonObjectReader::parse(bytes);
    if (!object)
        return std::unexpected(object.error());
    JsonObjectReader in(*object);
    SpeechEvent event {
        .type = in.string(QStringLiteral("type")),
        .segment = in.optionalObject<TranscriptSegment>(QStringLiteral("segment"),
                                                        &TranscriptSegment::fromJson),
        .code = in.optionalString(QStringLiteral("code")),
        .message = in.optionalString(QStringLiteral("message")),
        .reason = in.optionalString(QStringLiteral("reason")),
    };
    // The reads above hand back plain values with no check between them, so a bad field becomes an
    // error only here; returning the event directly would lose it.
    return in.finish(std::move(event));
}

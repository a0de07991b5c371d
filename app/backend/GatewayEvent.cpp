#include "backend/GatewayEvent.h"

#include "JsonObjectReader.h"

std::expected<GatewayEvent, JsonError> GatewayEvent::fromJson(const QByteArray &bytes)
{
    const auto object = JsonObjectReader::parse(bytes);
    if (!object)
        return std::unexpected(object.error());
    JsonObjectReader in(*object);
    GatewayEvent event {
        .type = in.string(QStringLiteral("type")),
        .segment = in.optionalObject<TranscriptSegment>(QStringLiteral("segment"),
                                                        &TranscriptSegment::fromJson),
        .code = in.optionalString(QStringLiteral("code")),
        .message = in.optionalString(QStringLiteral("message")),
        .reason = in.optionalString(QStringLiteral("reason")),
    };
    return in.finish(std::move(event));
}

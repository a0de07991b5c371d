/*
 * Turns one line of an answer stream into a step, an event or an error, keeping no state between
 * lines. Both readers strip the "data: " prefix, parse the JSON and match the request identifier.
 * The manual reader skips what it does not recognise, while the automatic one decodes the whole
 * event and reports what does not fit.
 */
#include "backend/AnswerStreamEvent.h"

#include "JsonObjectReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

RequestError notReadable(const QString &problem)
{
    return RequestError::of(RequestErrorKind::decoding,
                            QStringLiteral("The answer stream could not be read: %1").arg(problem));
}

RequestError gatewayError(const QString &message)
{
    return RequestError::gateway(GatewayFailure { message, std::nullopt });
}

// The payload of a "data: " line, or nothing for every other line: blank
// lines, comments, the other event fields and "data:" without its space.
std::optional<QByteArray> dataOf(QByteArrayView line)
{
    static constexpr QByteArrayView prefix("data: ");
    if (!line.startsWith(prefix))
        return std::nullopt;
    return line.sliced(prefix.size()).toByteArray();
}

std::expected<AnswerStreamEvent::AutomaticEvent, JsonError>
automaticFromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    AnswerStreamEvent::AutomaticEvent event {
        .type = in.string(QStringLiteral("type")),
        .requestID = in.uuid(QStringLiteral("requestID")),
        .result
        = in.optionalObject<AutomaticAnswer>(QStringLiteral("result"), &AutomaticAnswer::fromJson),
        .message = in.optionalString(QStringLiteral("message")),
    };
    return in.finish(std::move(event));
}

} // namespace

namespace AnswerStreamEvent {

QString responseIncomplete()
{
    return QStringLiteral("Response incomplete.");
}

std::expected<ManualStep, RequestError> manualStep(QByteArrayView line, const QString &requestID)
{
    const auto data = dataOf(line);
    if (!data)
        return ManualStep {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError) {
        // A lone string, number or literal is valid JSON that is not an
        // object: skipped like an array.
        const QJsonDocument wrapped = QJsonDocument::fromJson('[' + *data + ']');
        // A payload of 5 becomes [5], one element, and is skipped. An empty payload gives [] and
        // 1,2 gives two elements, so both are errors, as is a truncated object, whose wrapped form
        // does not parse either. The error reported is that of the unwrapped payload.
        if (wrapped.isArray() && wrapped.array().size() == 1)
            return ManualStep {};
        return std::unexpected(notReadable(error.errorString()));
    }
    if (!document.isObject())
        return ManualStep {};
    const QJsonObject event = document.object();
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QJsonValue value = event.value(QLatin1String(key));
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    };
    // A missing or non-string identifier is an empty optional and equals no text, so the event is
    // skipped. Testing this before the type keeps another request's error event from failing this
    // call.
    if (text("requestID") != requestID)
        return ManualStep {};
    const std::optional<QString> type = text("type");
    if (type == QLatin1String("delta")) {
        // A delta whose text is missing or not a string falls through to the ignored step at the
        // end.
        if (const auto delta = text("text"))
            return ManualStep { ManualStep::Kind::delta, *delta };
    } else if (type == QLatin1String("completed")) {
        return ManualStep { ManualStep::Kind::completed, {} };
    } else if (type == QLatin1String("error")) {
        return std::unexpected(gatewayError(text("message").value_or(responseIncomplete())));
    }
    return ManualStep {};
}

std::expected<std::optional<AutomaticEvent>, RequestError> automaticEvent(QByteArrayView line,
                                                                          const QUuid &requestID)
{
    const auto data = dataOf(line);
    if (!data)
        return std::nullopt;
    const auto object = JsonObjectReader::parse(*data);
    if (!object)
        return std::unexpected(notReadable(object.error().message()));
    auto event = automaticFromJson(*object);
    if (!event)
        return std::unexpected(notReadable(event.error().message()));
    // Compared only after decoding, so a malformed event fails the call even if it names another
    // request. As QUuid values, identifiers match whatever their letter case.
    if (event->requestID != requestID)
        return std::nullopt;
    return std::move(*event);
}

} // namespace AnswerStreamEvent

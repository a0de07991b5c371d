#include "backend/GatewayAssistant.h"

#include "JsonObjectReader.h"
#include "UuidText.h"
#include "backend/AuthService.h"
#include "backend/EventStreamReply.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr int manualTimeoutMs = 60'000;
constexpr int automaticTimeoutMs = 45'000;

// Texts, paths and bodies are built outside the coroutines: this compiler
// cannot expand QStringLiteral inside a coroutine body.
[[nodiscard]] GatewayFailure failureOf(const QString &message)
{
    return GatewayFailure { message, std::nullopt };
}

[[nodiscard]] RequestError gatewayError(const QString &message)
{
    return RequestError::gateway(failureOf(message));
}

QString responseIncomplete()
{
    return QStringLiteral("Response incomplete.");
}

QString answerInterrupted()
{
    return QStringLiteral("Answer interrupted. Please retry.");
}

[[nodiscard]] RequestError notReadable(const QString &problem)
{
    return RequestError::of(RequestErrorKind::decoding,
                            QStringLiteral("The answer stream could not be read: %1").arg(problem));
}

[[nodiscard]] RequestError cancelledError()
{
    return RequestError::of(RequestErrorKind::cancelled,
                            QStringLiteral("The request was cancelled."));
}

[[nodiscard]] RequestError noService()
{
    return gatewayError(QStringLiteral("Gateway unavailable. Check your connection and setup."));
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

// What one line of a manual answer means for the call.
struct ManualStep {
    enum class Kind { ignore, delta, completed };
    Kind kind = Kind::ignore;
    QString text;
};

[[nodiscard]] std::expected<ManualStep, RequestError> manualStep(QByteArrayView line,
                                                                 const QString &requestID)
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
    if (text("requestID") != requestID)
        return ManualStep {};
    const std::optional<QString> type = text("type");
    if (type == QLatin1String("delta")) {
        if (const auto delta = text("text"))
            return ManualStep { ManualStep::Kind::delta, *delta };
    } else if (type == QLatin1String("completed")) {
        return ManualStep { ManualStep::Kind::completed, {} };
    } else if (type == QLatin1String("error")) {
        return std::unexpected(gatewayError(text("message").value_or(responseIncomplete())));
    }
    return ManualStep {};
}

// One event of an automatic check.
struct AutomaticEvent {
    QString type;
    QUuid requestID;
    std::optional<AutomaticAnswer> result;
    std::optional<QString> message;

    static std::expected<AutomaticEvent, JsonError> fromJson(const QJsonObject &object)
    {
        JsonObjectReader in(object);
        AutomaticEvent event {
            .type = in.string(QStringLiteral("type")),
            .requestID = in.uuid(QStringLiteral("requestID")),
            .result = in.optionalObject<AutomaticAnswer>(QStringLiteral("result"),
                                                         &AutomaticAnswer::fromJson),
            .message = in.optionalString(QStringLiteral("message")),
        };
        return in.finish(std::move(event));
    }
};

// The event of a data line for this request; nothing for other lines and
// for well-formed events of other requests.
[[nodiscard]] std::expected<std::optional<AutomaticEvent>, RequestError>
automaticEvent(QByteArrayView line, const QUuid &requestID)
{
    const auto data = dataOf(line);
    if (!data)
        return std::nullopt;
    const auto object = JsonObjectReader::parse(*data);
    if (!object)
        return std::unexpected(notReadable(object.error().message()));
    auto event = AutomaticEvent::fromJson(*object);
    if (!event)
        return std::unexpected(notReadable(event.error().message()));
    if (event->requestID != requestID)
        return std::nullopt;
    return std::move(*event);
}

QString manualPath()
{
    return QStringLiteral("/v1/assist");
}

QString automaticPath()
{
    return QStringLiteral("/v1/assist/automatic");
}

QJsonObject manualBody(const QUuid &requestID, const QJsonObject &context)
{
    return QJsonObject { { QStringLiteral("requestID"), uuidText(requestID) },
                         { QStringLiteral("context"), context } };
}

QJsonObject automaticBody(const QUuid &requestID, const QUuid &sessionID, const QUuid &candidateID,
                          bool requested, const QJsonObject &context)
{
    return QJsonObject {
        { QStringLiteral("requestID"), uuidText(requestID) },
        { QStringLiteral("sessionID"), uuidText(sessionID) },
        { QStringLiteral("candidateID"), uuidText(candidateID) },
        { QStringLiteral("requested"), requested },
        { QStringLiteral("context"), context },
    };
}

void acceptEventStream(BackendRequest &built)
{
    built.request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("text/event-stream"));
}

} // namespace

namespace GatewayAssistant {

QCoro::Task<std::expected<void, RequestError>>
stream(QPointer<AuthService> auth, QUuid requestID, QJsonObject context, Delta delta,
       std::shared_ptr<CancellationToken> cancellation)
{
    if (!auth)
        co_return std::unexpected(noService());
    if (!cancellation)
        cancellation = std::make_shared<CancellationToken>();
    auto built = co_await auth->makeRequest(manualPath(), manualBody(requestID, context));
    if (!built)
        co_return std::unexpected(built.error());
    if (cancellation->cancelled())
        co_return std::unexpected(cancelledError());
    EventStreamReply reply(std::move(*built), manualTimeoutMs, manualLineLimit,
                           failureOf(responseIncomplete()), cancellation);
    if (const auto head = co_await reply.begin(); !head)
        co_return std::unexpected(head.error());
    const QString id = uuidText(requestID);
    bool completed = false;
    for (;;) {
        const auto line = co_await reply.nextLine();
        if (!line)
            co_return std::unexpected(line.error());
        if (!*line)
            break;
        const auto step = manualStep((*line)->bytes, id);
        if (!step)
            co_return std::unexpected(step.error());
        if (step->kind == ManualStep::Kind::delta && delta)
            delta(step->text);
        else if (step->kind == ManualStep::Kind::completed)
            completed = true;
    }
    if (!completed)
        co_return std::unexpected(
            gatewayError(responseIncomplete() + QLatin1String(" Retry when ready.")));
    co_return {};
}

QCoro::Task<std::expected<AutomaticAnswer, RequestError>>
automatic(QPointer<AuthService> auth, QUuid requestID, QUuid sessionID, QUuid candidateID,
          bool requested, QJsonObject context, Preview preview,
          std::shared_ptr<CancellationToken> cancellation)
{
    if (!auth)
        co_return std::unexpected(noService());
    if (!cancellation)
        cancellation = std::make_shared<CancellationToken>();
    auto built = co_await auth->makeRequest(
        automaticPath(), automaticBody(requestID, sessionID, candidateID, requested, context));
    if (!built)
        co_return std::unexpected(built.error());
    if (cancellation->cancelled())
        co_return std::unexpected(cancelledError());
    acceptEventStream(*built);
    EventStreamReply reply(std::move(*built), automaticTimeoutMs, automaticLineLimit,
                           failureOf(QLatin1String("Answer exceeded the response limit.")),
                           cancellation);
    if (const auto head = co_await reply.begin(); !head)
        co_return std::unexpected(head.error());
    std::optional<AutomaticAnswer> result;
    for (;;) {
        const auto line = co_await reply.nextLine();
        if (!line)
            co_return std::unexpected(line.error());
        if (!*line)
            break;
        const auto event = automaticEvent((*line)->bytes, requestID);
        if (!event)
            co_return std::unexpected(event.error());
        if (!*event)
            continue;
        const AutomaticEvent &current = **event;
        if (current.type == QLatin1String("preview") && current.result && preview)
            preview(*current.result);
        else if (current.type == QLatin1String("completed"))
            result = current.result;
        else if (current.type == QLatin1String("error"))
            co_return std::unexpected(gatewayError(current.message.value_or(answerInterrupted())));
    }
    if (!result)
        co_return std::unexpected(gatewayError(answerInterrupted()));
    co_return std::move(*result);
}

} // namespace GatewayAssistant

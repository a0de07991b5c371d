/*
 * Runs the two answer requests: each asks AuthService for the built request, sends it through an
 * EventStreamReply and pulls lines until the body ends. AnswerStreamEvent turns each line into a
 * step or event, which goes to the caller's callback or is kept as the outcome. The order is
 * fixed: begin must succeed before the first nextLine. A body that ends in good order is still a
 * failure unless a completed event was seen, whatever was already handed to the callback.
 */
#include "backend/GatewayAssistant.h"

#include "UuidText.h"
#include "backend/AnswerStreamEvent.h"
#include "backend/AuthService.h"
#include "backend/EventStreamReply.h"

namespace {

// Bounds a single wait, not the whole answer: EventStreamReply starts the time afresh for the head
// and for each line, so a long answer may take longer in total.
constexpr double manualTimeoutSeconds = 60;
constexpr double automaticTimeoutSeconds = 45;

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

// Serves two cases in automatic: an error event that carries no message, and a body that ends
// without a result.
QString answerInterrupted()
{
    return QStringLiteral("Answer interrupted. Please retry.");
}

RequestError cancelledError()
{
    return RequestError::of(RequestErrorKind::cancelled,
                            QStringLiteral("The request was cancelled."));
}

[[nodiscard]] RequestError noService()
{
    return gatewayError(QStringLiteral("Gateway unavailable. Check your connection and setup."));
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

// Must run before the request is moved into the EventStreamReply, which sends its own copy of it.
void acceptEventStream(BackendRequest &built)
{
    built.request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("text/event-stream"));
}

} // namespace

using namespace AnswerStreamEvent;

namespace GatewayAssistant {

QCoro::Task<std::expected<void, RequestError>>
stream(QPointer<AuthService> auth, Clock &clock, QUuid requestID, QJsonObject context, Delta delta,
       std::shared_ptr<CancellationToken> cancellation)
{
    // The pointer is null once the service is destroyed. It is tested before its only use and not
    // touched after makeRequest, so the service may go away while the answer is read.
    if (!auth)
        co_return std::unexpected(noService());
    // A token nobody else holds stands in for a missing one, so the check below needs no null
    // test.
    if (!cancellation)
        cancellation = std::make_shared<CancellationToken>();
    auto built = co_await auth->makeRequest(manualPath(), manualBody(requestID, context));
    if (!built)
        co_return std::unexpected(built.error());
    // The caller may cancel while makeRequest is suspended; this ends the call before a network
    // session is set up for it.
    if (cancellation->cancelled())
        co_return std::unexpected(cancelledError());
    EventStreamReply reply(std::move(*built), clock, manualTimeoutSeconds, manualLineLimit,
                           failureOf(responseIncomplete()), cancellation);
    if (const auto head = co_await reply.begin(); !head)
        co_return std::unexpected(head.error());
    const QString id = uuidText(requestID);
    bool completed = false;
    for (;;) {
        // Two layers to unwrap: the outer one holds a failure, the inner one is empty at the end
        // of the body. The bytes are a view that the next call to nextLine invalidates, so a step
        // must be used up within its pass.
        const auto line = co_await reply.nextLine();
        if (!line)
            co_return std::unexpected(line.error());
        if (!*line)
            break;
        const auto step = manualStep((*line)->bytes, id);
        if (!step)
            co_return std::unexpected(step.error());
        // Without a callback a delta step matches neither branch and is dropped. A completed step
        // does not leave the loop: reading goes on to the end of the body, so a timeout, a cancel
        // or a bad line after it still fails the call.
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
automatic(QPointer<AuthService> auth, Clock &clock, QUuid requestID, QUuid sessionID,
          QUuid candidateID, bool requested, QJsonObject context, Preview preview,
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
    EventStreamReply reply(std::move(*built), clock, automaticTimeoutSeconds, automaticLineLimit,
                           failureOf(QLatin1String("Answer exceeded the response limit.")),
                           cancellation);
    if (const auto head = co_await reply.begin(); !head)
        co_return std::unexpected(head.error());
    // Stays empty until a completed event fills it; previews are passed on but never stored here.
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
        // The line was read without error but holds no event to act on.
        if (!*event)
            continue;
        const AutomaticEvent &current = **event;
        // A preview lacking a result or a callback falls through and is ignored. Each completed
        // event overwrites the outcome, so the last one counts, and one without a result leaves it
        // empty, which ends below as an interrupted answer. An error event ends the call at once,
        // even after a completed one.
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

/*
 * Adapts one AuthService to the port interface the model uses. The coroutines pass their arguments
 * on to the service or to GatewayAssistant, await the result and reduce a typed error to its
 * description text. Account changes travel the other way, through a handler that the constructor
 * installs in the service and the destructor clears. The service is held by plain reference, so it
 * has to outlive the port.
 */
#include "backend/AuthServicePort.h"

#include "backend/AuthService.h"
#include "backend/GatewayAssistant.h"

namespace {

// Ties the model's cancellation to the stream's: a cancel before the stream
// began aborts it as soon as it starts.
std::shared_ptr<StreamCancellation> linked(const std::shared_ptr<RequestCancellation> &cancellation)
{
    auto stream = std::make_shared<StreamCancellation>();
    // Without a cancellation from the model the caller still gets a usable object, so the result
    // is never null.
    if (!cancellation)
        return stream;
    if (cancellation->cancelled())
        stream->cancel();
    // The hook holds the stream's state weakly: a cancellation kept after the request has ended
    // does not keep that state alive, and a late cancel does nothing. Assigning it replaces an
    // earlier hook.
    cancellation->onCancel = [weak = std::weak_ptr<StreamCancellation>(stream)] {
        if (const auto held = weak.lock())
            held->cancel();
    };
    return stream;
}

AnswerCheckResult resultOf(const AutomaticAnswer &answer)
{
    AnswerCheckResult result;
    result.decision = answer.decision;
    result.question = answer.question;
    result.answer = answer.answer;
    result.sourceIDs = answer.sourceIDs;
    return result;
}

} // namespace

AuthServicePort::AuthServicePort(AuthService &service) : m_service(service)
{
    m_service.onAccountChange = [this](std::optional<QString> userID) {
        // Looked up at the time of the call, so the model may install its handler after the port
        // is built.
        if (onAccountChange)
            onAccountChange(std::move(userID));
    };
}

AuthServicePort::~AuthServicePort()
{
    // The handler captured this port, so an account change after its destruction would call into
    // freed memory.
    m_service.onAccountChange = nullptr;
}

std::optional<QString> AuthServicePort::accountOwner() const
{
    if (!m_service.credentials())
        return std::nullopt;
    // Base "B" and user "7" give "B:7", so the same user identifier under two base URLs names two
    // owners.
    return m_service.baseURL() + QLatin1Char(':') + m_service.credentials()->userID;
}

bool AuthServicePort::signedIn() const
{
    return m_service.credentials().has_value();
}

bool AuthServicePort::hasRealAccount() const
{
    // A fixture account counts as signed in but not as real.
    return m_service.credentials() && !m_service.credentials()->fixture;
}

QCoro::Task<std::expected<BackendReply, QString>>
AuthServicePort::request(QString path, std::optional<QJsonObject> body, QByteArray method)
{
    auto call = m_service.request(std::move(path), std::move(body), std::move(method), true);
    const auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(reply.error().description());
    co_return BackendReply { reply->value };
}

QCoro::Task<std::expected<void, QString>>
AuthServicePort::streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                              std::shared_ptr<RequestCancellation> cancellation)
{
    const auto stream = linked(cancellation);
    auto call = GatewayAssistant::stream(QPointer<AuthService>(&m_service), requestID,
                                         std::move(context), std::move(delta), stream);
    const auto result = co_await std::move(call);
    if (!result)
        co_return std::unexpected(result.error().description());
    co_return {};
}

QCoro::Task<std::expected<AnswerCheckResult, QString>>
AuthServicePort::checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                             QJsonObject context, Preview preview,
                             std::shared_ptr<RequestCancellation> cancellation)
{
    const auto stream = linked(cancellation);
    // Converts each interim answer to the model's type; an empty preview is allowed and skipped.
    GatewayAssistant::Preview interim = [preview = std::move(preview)](const AutomaticAnswer &answer) {
        if (preview)
            preview(resultOf(answer));
    };
    auto call = GatewayAssistant::automatic(QPointer<AuthService>(&m_service), requestID, sessionID,
                                            candidateID, requested, std::move(context),
                                            std::move(interim), stream);
    const auto result = co_await std::move(call);
    if (!result)
        co_return std::unexpected(result.error().description());
    co_return resultOf(*result);
}

QCoro::Task<std::expected<void, QString>> AuthServicePort::token()
{
    auto call = m_service.token();
    const auto token = co_await std::move(call);
    if (!token)
        co_return std::unexpected(token.error().description());
    // The token itself is dropped: the model learns only whether one could be obtained.
    co_return {};
}

void AuthServicePort::signIn(std::optional<QString> provider, std::optional<QString> email)
{
    // Does nothing until the sign-in flow has installed its starter.
    if (startSignIn)
        startSignIn(std::move(provider), std::move(email));
}

QCoro::Task<> AuthServicePort::logout()
{
    auto call = m_service.logout();
    co_await std::move(call);
}

void AuthServicePort::setMessage(std::optional<QString> message)
{
    m_service.setMessage(std::move(message));
}

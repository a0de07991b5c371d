/*
 * Translates between the model's backend port and the auth service. Session calls build a JSON
 * body, await the request and check the reply before reporting success; answer streams and checks
 * go through GatewayAssistant with the same service. Failures become a ServiceFailure or a plain
 * description, depending on the port method. Account and state changes flow back through callbacks
 * that are looked up at the moment of the change, so they may be installed after construction.
 */
#include "AuthAdapter.h"

#include "ServiceFailures.h"

#include "backend/GatewayAssistant.h"
#include "backend/StreamTicket.h"

#include "UuidText.h"

#include <QJsonObject>

namespace {

// Used for both the interim previews and the final answer, so the two carry the same fields.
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

AuthAdapter::AuthAdapter(std::unique_ptr<AuthService> service, Clock &clock)
    : m_service(std::move(service)), m_clock(clock)
{
    m_service->onAccountChange = [this](std::optional<QString> user) {
        if (onAccountChange)
            onAccountChange(std::move(user));
    };
    const auto publish = [this] {
        if (onPublishedChange)
            onPublishedChange();
    };
    // The four signals share one signature, which lets a single list hold them; a signal with
    // arguments would need its own connect. The service is both sender and context, so the
    // connections end with it.
    for (const auto signal : { &AuthService::baseURLChanged, &AuthService::credentialsChanged,
                               &AuthService::busyChanged, &AuthService::messageChanged })
        QObject::connect(m_service.get(), signal, m_service.get(), publish);
}

// The server is part of the owner: user "u1" on base B gives "B:u1", so the same ID on another
// server counts as a different owner. Signed out gives nullopt.
std::optional<QString> AuthAdapter::accountOwner() const
{
    const auto &credentials = m_service->credentials();
    if (!credentials)
        return std::nullopt;
    return m_service->baseURL() + QLatin1Char(':') + credentials->userID;
}

QCoro::Task<> AuthAdapter::credentialsLoaded()
{
    // Whether the service is still there is for the caller's own guard.
    auto loading = m_service->loaded();
    Q_UNUSED(co_await std::move(loading));
}

bool AuthAdapter::signedIn() const
{
    return m_service->credentials().has_value();
}

// Stricter than signedIn(): fixture credentials count as signed in but not as a real account.
bool AuthAdapter::hasRealAccount() const
{
    const auto &credentials = m_service->credentials();
    return credentials && !credentials->fixture;
}

std::expected<QUrl, ServiceFailure> AuthAdapter::validBase() const
{
    const auto base = m_service->validBase();
    if (!base)
        return std::unexpected(serviceFailure(base.error()));
    return *base;
}

QCoro::Task<std::expected<void, ServiceFailure>> AuthAdapter::registerSession(QUuid sessionID)
{
    QJsonObject body;
    // The ID is chosen by the caller and sent along, so the session is known under it on both
    // sides.
    body.insert(QStringLiteral("id"), uuidText(sessionID));
    body.insert(QStringLiteral("consent"), true);
    body.insert(QStringLiteral("consentVersion"), QStringLiteral("1"));
    auto requesting
        = m_service->request(QStringLiteral("/v1/sessions"), body, QByteArrayLiteral("POST"));
    const auto reply = co_await std::move(requesting);
    if (!reply)
        co_return std::unexpected(serviceFailure(reply.error()));
    // A reply that is not an object converts to an empty one, so it fails here like a missing or
    // non-text "id". The ID's value is not compared with the one sent.
    if (!reply->value.toObject().value(QStringLiteral("id")).isString())
        co_return std::unexpected(ServiceFailure::withMessage(
            QStringLiteral("The session reply has no text at \"id\".")));
    co_return {};
}

QCoro::Task<std::expected<LiveTicket, ServiceFailure>> AuthAdapter::streamTicket(QUuid sessionID)
{
    QJsonObject body;
    body.insert(QStringLiteral("sessionID"), uuidText(sessionID));
    auto requesting
        = m_service->request(QStringLiteral("/v1/live/ticket"), body, QByteArrayLiteral("POST"));
    const auto reply = co_await std::move(requesting);
    if (!reply)
        co_return std::unexpected(serviceFailure(reply.error()));
    // The ticket is parsed in full before any field is copied, so a malformed reply gives a
    // failure and not a half-filled LiveTicket.
    const auto ticket = StreamTicket::fromJson(reply->value.toObject());
    if (!ticket)
        co_return std::unexpected(ServiceFailure::withMessage(ticket.error().message()));
    LiveTicket live;
    live.ticket = ticket->ticket;
    live.sampleRate = ticket->sampleRate;
    live.format = ticket->format;
    live.channels = ticket->channels;
    co_return live;
}

QCoro::Task<std::expected<BackendReply, QString>>
AuthAdapter::request(QString path, std::optional<QJsonObject> body, QByteArray method)
{
    // Passes true as the fourth argument, which the two session requests above leave at its
    // default. Keep this when merging the calls.
    auto call = m_service->request(std::move(path), std::move(body), std::move(method), true);
    const auto reply = co_await std::move(call);
    if (!reply)
        co_return std::unexpected(reply.error().description());
    co_return BackendReply { reply->value };
}

QCoro::Task<std::expected<void, QString>>
AuthAdapter::streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                          std::shared_ptr<CancellationToken> cancellation)
{
    // The QPointer turns null if the service is destroyed, so the stream can notice this during
    // its waits. Text arrives through `delta`; the result tells only whether the stream succeeded.
    auto call
        = GatewayAssistant::stream(QPointer<AuthService>(m_service.get()), m_clock, requestID,
                                   std::move(context), std::move(delta), std::move(cancellation));
    const auto result = co_await std::move(call);
    if (!result)
        co_return std::unexpected(result.error().description());
    co_return {};
}

QCoro::Task<std::expected<AnswerCheckResult, QString>>
AuthAdapter::checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                         QJsonObject context, Preview preview,
                         std::shared_ptr<CancellationToken> cancellation)
{
    // The wrapper owns the moved preview, so it stays valid for as long as the assistant keeps it.
    // It is passed on even when the caller gave no preview, hence the check inside.
    GatewayAssistant::Preview interim
        = [preview = std::move(preview)](const AutomaticAnswer &answer) {
              if (preview)
                  preview(resultOf(answer));
          };
    auto call = GatewayAssistant::automatic(
        QPointer<AuthService>(m_service.get()), m_clock, requestID, sessionID, candidateID,
        requested, std::move(context), std::move(interim), std::move(cancellation));
    const auto result = co_await std::move(call);
    if (!result)
        co_return std::unexpected(result.error().description());
    co_return resultOf(*result);
}

// Reports only whether a token could be obtained; the token itself is dropped here and does not
// reach the model.
QCoro::Task<std::expected<void, QString>> AuthAdapter::token()
{
    auto call = m_service->token();
    const auto token = co_await std::move(call);
    if (!token)
        co_return std::unexpected(token.error().description());
    co_return {};
}

void AuthAdapter::signIn(std::optional<QString> provider, std::optional<QString> email)
{
    // Without an installed sign-in flow the request does nothing and reports nothing;
    // cancelSignIn() behaves the same way.
    if (startSignIn)
        startSignIn(std::move(provider), std::move(email));
}

void AuthAdapter::cancelSignIn()
{
    if (stopSignIn)
        stopSignIn();
}

QCoro::Task<> AuthAdapter::logout()
{
    auto call = m_service->logout();
    co_await std::move(call);
}

void AuthAdapter::setMessage(std::optional<QString> message)
{
    m_service->setMessage(std::move(message));
}

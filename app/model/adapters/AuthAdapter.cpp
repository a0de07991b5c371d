#include "AuthAdapter.h"

#include "ServiceFailures.h"

#include "backend/StreamTicket.h"

#include "UuidText.h"

#include <QJsonObject>

AuthAdapter::AuthAdapter(std::unique_ptr<AuthService> service) : m_service(std::move(service))
{
    m_service->onAccountChange = [this](std::optional<QString> user) {
        if (onAccountChange)
            onAccountChange(std::move(user));
    };
}

std::optional<QString> AuthAdapter::accountOwner() const
{
    const auto &credentials = m_service->credentials();
    if (!credentials)
        return std::nullopt;
    return m_service->baseURL() + QLatin1Char(':') + credentials->userID;
}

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
    body.insert(QStringLiteral("id"), uuidText(sessionID));
    body.insert(QStringLiteral("consent"), true);
    body.insert(QStringLiteral("consentVersion"), QStringLiteral("1"));
    auto requesting = m_service->request(QStringLiteral("/v1/sessions"), body, QByteArrayLiteral("POST"));
    const auto reply = co_await std::move(requesting);
    if (!reply)
        co_return std::unexpected(serviceFailure(reply.error()));
    if (!reply->value.toObject().value(QStringLiteral("id")).isString())
        co_return std::unexpected(ServiceFailure::withMessage(
            QStringLiteral("The session reply has no text at \"id\".")));
    co_return {};
}

QCoro::Task<std::expected<LiveTicket, ServiceFailure>> AuthAdapter::streamTicket(QUuid sessionID)
{
    QJsonObject body;
    body.insert(QStringLiteral("sessionID"), uuidText(sessionID));
    auto requesting = m_service->request(QStringLiteral("/v1/live/ticket"), body, QByteArrayLiteral("POST"));
    const auto reply = co_await std::move(requesting);
    if (!reply)
        co_return std::unexpected(serviceFailure(reply.error()));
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

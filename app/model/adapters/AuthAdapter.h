#pragma once

#include "model/AuthPort.h"

#include "backend/AuthService.h"

// The model's backend port on the auth service, which it owns.
class AuthAdapter final : public AuthPort {
public:
    explicit AuthAdapter(std::unique_ptr<AuthService> service);

    AuthService &service() { return *m_service; }

    std::optional<QString> accountOwner() const override;
    bool hasRealAccount() const override;
    std::expected<QUrl, ServiceFailure> validBase() const override;
    QCoro::Task<std::expected<void, ServiceFailure>> registerSession(QUuid sessionID) override;
    QCoro::Task<std::expected<LiveTicket, ServiceFailure>> streamTicket(QUuid sessionID) override;

private:
    std::unique_ptr<AuthService> m_service;
};

#pragma once

#include "model/AuthPort.h"

#include <functional>

class AuthService;

// The model's view of the backend client: answers, requests and the account
// of one AuthService, which outlives it.
class AuthServicePort final : public AuthPort {
public:
    explicit AuthServicePort(AuthService &service);
    ~AuthServicePort() override;

    // Starts a browser sign-in; installed by the sign-in flow.
    std::function<void(std::optional<QString>, std::optional<QString>)> startSignIn;

    std::optional<QString> accountOwner() const override;
    bool signedIn() const override;
    bool hasRealAccount() const override;
    QCoro::Task<std::expected<BackendReply, QString>>
    request(QString path, std::optional<QJsonObject> body, QByteArray method) override;
    QCoro::Task<std::expected<void, QString>>
    streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                 std::shared_ptr<RequestCancellation> cancellation) override;
    QCoro::Task<std::expected<AnswerCheckResult, QString>>
    checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                QJsonObject context, Preview preview,
                std::shared_ptr<RequestCancellation> cancellation) override;
    QCoro::Task<std::expected<void, QString>> token() override;
    void signIn(std::optional<QString> provider, std::optional<QString> email) override;
    QCoro::Task<> logout() override;
    void setMessage(std::optional<QString> message) override;

private:
    AuthService &m_service;
};

/*
 * Declares the adapter through which the model reaches accounts, live sessions and answers. Plain
 * state is read straight from the owned service, while network work returns tasks to be awaited.
 * Browser sign-in is not done here: signIn() and cancelSignIn() call two hooks that must be
 * installed first.
 */
#pragma once

#include "model/AuthPort.h"

#include "backend/AuthService.h"

#include <functional>

// A forward declaration is enough, since this header only holds a reference.
class Clock;

// The model's backend port on the auth service, which it owns: the account,
// the live session's requests, answers and checks. The answer streams bound
// their waits on `clock`.
class AuthAdapter final : public AuthPort {
public:
    // `service` must not be null, as the constructor connects to it at once. `clock` is not owned
    // and must outlive the adapter.
    AuthAdapter(std::unique_ptr<AuthService> service, Clock &clock);

    // The reference is valid only while the adapter lives.
    AuthService &service() { return *m_service; }

    // Starts a browser sign-in; installed by the sign-in flow.
    std::function<void(std::optional<QString>, std::optional<QString>)> startSignIn;
    // Abandons it; installed by the sign-in flow.
    std::function<void()> stopSignIn;

    std::optional<QString> accountOwner() const override;
    QCoro::Task<> credentialsLoaded() override;
    bool hasRealAccount() const override;
    [[nodiscard]] std::expected<QUrl, ServiceFailure> validBase() const override;
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    registerSession(QUuid sessionID) override;
    [[nodiscard]] QCoro::Task<std::expected<LiveTicket, ServiceFailure>>
    streamTicket(QUuid sessionID) override;

    // True for fixture credentials too; hasRealAccount() leaves those out.
    bool signedIn() const override;
    // From here on failures are plain text, where the session calls above return a ServiceFailure.
    [[nodiscard]] QCoro::Task<std::expected<BackendReply, QString>>
    request(QString path, std::optional<QJsonObject> body, QByteArray method) override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                 std::shared_ptr<CancellationToken> cancellation) override;
    [[nodiscard]] QCoro::Task<std::expected<AnswerCheckResult, QString>>
    checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                QJsonObject context, Preview preview,
                std::shared_ptr<CancellationToken> cancellation) override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> token() override;
    void signIn(std::optional<QString> provider, std::optional<QString> email) override;
    void cancelSignIn() override;
    QCoro::Task<> logout() override;
    void setMessage(std::optional<QString> message) override;
    QString baseURL() const override { return m_service->baseURL(); }
    void setBaseURL(const QString &origin) override { m_service->setBaseURL(origin); }
    bool busy() const override { return m_service->busy(); }
    std::optional<QString> message() const override { return m_service->message(); }

private:
    // Declared before nothing that depends on it; the adapter is its sole owner, and others get
    // references or guarded pointers.
    std::unique_ptr<AuthService> m_service;
    Clock &m_clock;
};

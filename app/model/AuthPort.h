#pragma once

#include "AnswerCheckResult.h"
#include "BackendReply.h"
#include "ServiceFailure.h"

#include "async/CancellationToken.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

// The backend's answer to a stream ticket request: the ticket text and the
// audio format it expects on the live connection.
struct LiveTicket {
    QString ticket;
    qint64 sampleRate = 0;
    QString format;
    qint64 channels = 0;
};

// What the model needs of the sign-in and backend client.
class AuthPort {
public:
    virtual ~AuthPort() = default;

    // Names the signed-in account's store: the backend origin, ":" and the
    // user identifier; absent while signed out.
    virtual std::optional<QString> accountOwner() const = 0;

    // Finishes once the credentials stored at launch are loaded or failed to
    // load; at once when none were to be loaded.
    virtual QCoro::Task<> credentialsLoaded() = 0;

    // Signed in with an account that is not a synthetic test account.
    virtual bool hasRealAccount() const = 0;

    // The backend origin, or why it cannot be used.
    [[nodiscard]] virtual std::expected<QUrl, ServiceFailure> validBase() const = 0;

    // POST /v1/sessions for the record `sessionID` with the user's consent;
    // the reply must carry a string "id".
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>>
    registerSession(QUuid sessionID) = 0;

    // POST /v1/live/ticket for the session.
    [[nodiscard]] virtual QCoro::Task<std::expected<LiveTicket, ServiceFailure>>
    streamTicket(QUuid sessionID) = 0;

    // Set by the owner; called on the main thread after a completed sign-in
    // with the user identifier, and after a sign-out with absent.
    std::function<void(std::optional<QString>)> onAccountChange;

    // ---- answers, library and account
    using Delta = std::function<void(const QString &)>;
    using Preview = std::function<void(const AnswerCheckResult &)>;

    // Whether credentials are present.
    virtual bool signedIn() const = 0;

    // Sends one backend request with the bearer token and reads its 2xx reply
    // as JSON; fails with a description the user can read.
    [[nodiscard]] virtual QCoro::Task<std::expected<BackendReply, QString>>
    request(QString path, std::optional<QJsonObject> body, QByteArray method) = 0;

    // The answer the user asked for: each piece of text goes to `delta` in
    // arrival order; ends when the backend reports the answer complete.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>>
    streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                 std::shared_ptr<CancellationToken> cancellation)
        = 0;

    // The automatic check of a finished remark: interim results go to
    // `preview`, the final one is returned.
    [[nodiscard]] virtual QCoro::Task<std::expected<AnswerCheckResult, QString>>
    checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                QJsonObject context, Preview preview,
                std::shared_ptr<CancellationToken> cancellation)
        = 0;

    // A fresh access token, refreshed when about to expire.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> token() = 0;
    virtual void signIn(std::optional<QString> provider, std::optional<QString> email) = 0;
    // Abandons the browser sign-in under way: not busy, no message.
    virtual void cancelSignIn() = 0;
    // Forgets the account; a completed logout calls onAccountChange.
    virtual QCoro::Task<> logout() = 0;
    virtual void setMessage(std::optional<QString> message) = 0;
    // ---- end of answers, library and account

    // ---- what the Account page shows and edits
    // The backend origin as the user typed it.
    virtual QString baseURL() const = 0;
    virtual void setBaseURL(const QString &origin) = 0;
    // A browser sign-in is under way.
    virtual bool busy() const = 0;
    // The service's status or error line, shown as written.
    virtual std::optional<QString> message() const = 0;
    // Set by the model, which passes it on as accountStateChanged; called on
    // the main thread after the origin, the credentials, the busy state or
    // the message changed.
    std::function<void()> onPublishedChange;
    // ---- end of what the Account page shows and edits
};

#pragma once

#include "ServiceFailure.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <functional>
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

    // Signed in with an account that is not a synthetic test account.
    virtual bool hasRealAccount() const = 0;

    // The backend origin, or why it cannot be used.
    virtual std::expected<QUrl, ServiceFailure> validBase() const = 0;

    // POST /v1/sessions for the record `sessionID` with the user's consent;
    // the reply must carry a string "id".
    virtual QCoro::Task<std::expected<void, ServiceFailure>> registerSession(QUuid sessionID) = 0;

    // POST /v1/live/ticket for the session.
    virtual QCoro::Task<std::expected<LiveTicket, ServiceFailure>> streamTicket(QUuid sessionID) = 0;

    // Set by the owner; called on the main thread after a completed sign-in
    // with the user identifier, and after a sign-out with absent.
    std::function<void(std::optional<QString>)> onAccountChange;
};

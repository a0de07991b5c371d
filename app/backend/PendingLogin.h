#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <expected>

// A browser sign-in under way, as kept in the keychain item "pending-login":
// everything the callback needs to finish it, also in a later run of the app.
struct PendingLogin {
    QString transaction;
    QString installation;
    QString state;
    QString verifier;
    QString redirect;
    QString base;
    QDateTime expiry;

    // The keychain item that holds the record.
    static QString account();
    static QString redirectAddress();
    // Seconds from the start of a sign-in until its record is void.
    static constexpr qint64 lifetimeSeconds = 600;

    // Every key is required; the expiry is seconds since 2001-01-01 UTC.
    [[nodiscard]] static std::expected<PendingLogin, QString> fromJson(const QByteArray &bytes);
    // The keys in field order.
    QByteArray toJson() const;

    friend bool operator==(const PendingLogin &, const PendingLogin &) = default;
};

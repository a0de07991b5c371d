#pragma once

#include "backend/DeviceCredentials.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <expected>

// The value of the keychain item "device-credential": the credentials, the
// gateway origin they were issued for and when the access token expires (a
// number of seconds since 2001-01-01 00:00:00 UTC).
struct StoredCredential {
    DeviceCredentials credentials;
    QString base;
    QDateTime expiry;

    [[nodiscard]] static std::expected<StoredCredential, QString> fromJson(const QByteArray &bytes);
    QByteArray toJson() const;
};

#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>

// The signed-in account as the backend issues it (the reply of the sign-in
// exchange and of a token refresh). Every key is required when read.
struct DeviceCredentials {
    QString accessToken;
    QString refreshToken;
    QString userID;
    QString deviceID;
    qint64 expiresIn = 0;
    bool fixture = false;

    // Fails with a description of the first missing or mistyped key.
    [[nodiscard]] static std::expected<DeviceCredentials, QString> fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    friend bool operator==(const DeviceCredentials &, const DeviceCredentials &) = default;
};

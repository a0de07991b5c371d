/*
 * Converts the credentials to and from a JSON object. Both directions spell out the same six keys,
 * so a key renamed or added in one must change in the other as well. Reading goes through
 * JsonFields and stops at the first key that fails, with that key's message. The result is filled
 * only after all six checks have passed.
 */
#include "backend/DeviceCredentials.h"

#include "backend/JsonFields.h"

std::expected<DeviceCredentials, QString> DeviceCredentials::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::unexpected(QStringLiteral("The credentials are not a JSON object."));
    const QJsonObject object = json.toObject();
    DeviceCredentials result;
    auto accessToken = JsonFields::string(object, QStringLiteral("accessToken"));
    if (!accessToken)
        return std::unexpected(accessToken.error());
    auto refreshToken = JsonFields::string(object, QStringLiteral("refreshToken"));
    if (!refreshToken)
        return std::unexpected(refreshToken.error());
    auto userID = JsonFields::string(object, QStringLiteral("userID"));
    if (!userID)
        return std::unexpected(userID.error());
    auto deviceID = JsonFields::string(object, QStringLiteral("deviceID"));
    if (!deviceID)
        return std::unexpected(deviceID.error());
    // A whole number is required, in either spelling: 3600 and 3600.0 both give 3600, while 3600.5
    // or "3600" ends the read with an error.
    auto expiresIn = JsonFields::integer(object, QStringLiteral("expiresIn"));
    if (!expiresIn)
        return std::unexpected(expiresIn.error());
    auto fixture = JsonFields::boolean(object, QStringLiteral("fixture"));
    if (!fixture)
        return std::unexpected(fixture.error());
    result.accessToken = *accessToken;
    result.refreshToken = *refreshToken;
    result.userID = *userID;
    result.deviceID = *deviceID;
    result.expiresIn = *expiresIn;
    result.fixture = *fixture;
    return result;
}

QJsonObject DeviceCredentials::toJson() const
{
    // Values are written unchecked: an expiresIn beyond 9.0e15 in size would be written here but
    // refused by fromJson.
    return QJsonObject {
        { QStringLiteral("accessToken"), accessToken },
        { QStringLiteral("refreshToken"), refreshToken },
        { QStringLiteral("userID"), userID },
        { QStringLiteral("deviceID"), deviceID },
        { QStringLiteral("expiresIn"), expiresIn },
        { QStringLiteral("fixture"), fixture },
    };
}

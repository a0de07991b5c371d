/*
 * Reads the reply to a sign-in start, passing on the error of the first member that cannot be
 * read.
 */
#include "backend/SignInStart.h"

#include "backend/JsonFields.h"

#include <QJsonObject>

std::expected<SignInStart, QString> SignInStart::fromJson(const QJsonValue &json)
{
    // Without this check, toObject() would give an empty object and the error would blame a
    // missing member.
    if (!json.isObject())
        return std::unexpected(QStringLiteral("The gateway's sign-in reply could not be read."));
    const QJsonObject object = json.toObject();
    auto transaction = JsonFields::string(object, QStringLiteral("transaction"));
    if (!transaction)
        return std::unexpected(transaction.error());
    auto browserURL = JsonFields::string(object, QStringLiteral("browserURL"));
    if (!browserURL)
        return std::unexpected(browserURL.error());
    return SignInStart { *transaction, *browserURL };
}

/*
 * Turns a pending sign-in into the JSON bytes of its stored record and back. Reading fills a local
 * record member by member and stops at the first one that is missing or has the wrong type, so a
 * caller gets a whole record or an error. Writing joins the members by hand and leaves only the
 * values to the JSON writer. Both directions spell out the same keys, so a key renamed in one of
 * them makes stored records unreadable.
 */
#include "backend/PendingLogin.h"

#include "ReferenceDate.h"
#include "backend/JsonFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>
#include <vector>

namespace {

// One JSON value as text, escaped by the JSON writer itself.
QByteArray encodedValue(const QJsonValue &value)
{
    // A JSON document holds an array or an object at its top, so the value is wrapped in an array
    // and the two brackets are cut off again: 600 becomes [600], then 600.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QString PendingLogin::account()
{
    return QStringLiteral("pending-login");
}

QString PendingLogin::redirectAddress()
{
    return QStringLiteral("com.tesrano.desktop:/auth/callback");
}

std::expected<PendingLogin, QString> PendingLogin::fromJson(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(QStringLiteral("The pending sign-in is not a JSON object."));
    const QJsonObject object = document.object();
    PendingLogin login;
    const std::pair<const char *, QString *> texts[] = {
        { "transaction", &login.transaction },
        { "installation", &login.installation },
        { "state", &login.state },
        { "verifier", &login.verifier },
        { "redirect", &login.redirect },
        { "base", &login.base },
    };
    for (const auto &[key, field] : texts) {
        auto value = JsonFields::string(object, QLatin1String(key));
        if (!value)
            return std::unexpected(value.error());
        *field = *value;
    }
    const auto seconds = JsonFields::number(object, QStringLiteral("expiry"));
    if (!seconds)
        return std::unexpected(seconds.error());
    // A member can be a proper JSON number and still not give a date, hence this second check.
    const auto expiry = dateFromReferenceSeconds(*seconds);
    if (!expiry)
        return std::unexpected(QStringLiteral("The pending sign-in has an impossible expiry."));
    login.expiry = *expiry;
    return login;
}

QByteArray PendingLogin::toJson() const
{
    // QJsonObject sorts its keys; the record keeps the order of its fields.
    const std::vector<std::pair<const char *, QJsonValue>> members {
        { "transaction", transaction },
        { "installation", installation },
        { "state", state },
        { "verifier", verifier },
        { "redirect", redirect },
        { "base", base },
        { "expiry", secondsSinceReferenceDate(expiry) },
    };
    QByteArray json = "{";
    for (const auto &[key, value] : members) {
        // Only the opening brace is there before the first member, so the size is 1 and no comma
        // is written.
        if (json.size() > 1)
            json += ',';
        // Keys are written without escaping, so they must not contain quotes or backslashes.
        json += '"' + QByteArray(key) + "\":" + encodedValue(value);
    }
    return json + '}';
}

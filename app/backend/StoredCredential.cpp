/*
 * Converts a stored credential between its JSON bytes and the struct. Both directions measure the
 * expiry from the same reference date, so they must change together. Reading stops at the first
 * missing or invalid field and returns that field's error.
 */
#include "backend/StoredCredential.h"

#include "backend/JsonFields.h"

#include <QJsonDocument>
#include <QTimeZone>

namespace {

const QDateTime &referenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return reference;
}

} // namespace

std::expected<StoredCredential, QString> StoredCredential::fromJson(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(QStringLiteral("The stored credential is not a JSON object."));
    const QJsonObject object = document.object();
    auto credentialsObject = JsonFields::object(object, QStringLiteral("credentials"));
    if (!credentialsObject)
        return std::unexpected(credentialsObject.error());
    auto credentials = DeviceCredentials::fromJson(*credentialsObject);
    if (!credentials)
        return std::unexpected(credentials.error());
    auto base = JsonFields::string(object, QStringLiteral("base"));
    if (!base)
        return std::unexpected(base.error());
    auto expiry = JsonFields::number(object, QStringLiteral("expiry"));
    if (!expiry)
        return std::unexpected(expiry.error());
    // JSON holds seconds, possibly with a fraction, while QDateTime counts milliseconds: 86400.5
    // becomes 86400500 ms, which is 2001-01-02 00:00:00.5 UTC. Rounding matters because 1.001 *
    // 1000.0 comes out just below 1001, and cutting it off would lose a millisecond.
    const qint64 milliseconds = qRound64(*expiry * 1000.0);
    return StoredCredential { *credentials, *base, referenceDate().addMSecs(milliseconds) };
}

QByteArray StoredCredential::toJson() const
{
    // Dividing by 1000.0 rather than 1000 keeps the milliseconds as a fraction.
    const double seconds = static_cast<double>(referenceDate().msecsTo(expiry)) / 1000.0;
    const QJsonObject object {
        { QStringLiteral("credentials"), credentials.toJson() },
        { QStringLiteral("base"), base },
        { QStringLiteral("expiry"), seconds },
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

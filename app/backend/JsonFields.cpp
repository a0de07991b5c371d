/*
 * Reads one key of a JSON object as a fixed type and returns either the value or a message naming
 * the key. Each function first tells an absent key from a present one, then checks the type
 * without converting. A null value counts as present, so it is reported as mistyped, not missing.
 */
#include "backend/JsonFields.h"

#include <cmath>

namespace {

QString missing(const QString &key)
{
    return QStringLiteral("The data is missing the key \"%1\".").arg(key);
}

QString mistyped(const QString &key, const char *type)
{
    // The type comes with its article, giving for example: The key "expiresIn" is not an integer.
    return QStringLiteral("The key \"%1\" is not %2.").arg(key, QLatin1String(type));
}

} // namespace

namespace JsonFields {

std::expected<QString, QString> string(const QJsonObject &object, const QString &key)
{
    const auto value = object.value(key);
    if (value.isUndefined())
        return std::unexpected(missing(key));
    if (!value.isString())
        return std::unexpected(mistyped(key, "a string"));
    return value.toString();
}

std::expected<qint64, QString> integer(const QJsonObject &object, const QString &key)
{
    const auto value = object.value(key);
    if (value.isUndefined())
        return std::unexpected(missing(key));
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9.0e15)
        return std::unexpected(mistyped(key, "an integer"));
    return static_cast<qint64>(number);
}

std::expected<double, QString> number(const QJsonObject &object, const QString &key)
{
    const auto value = object.value(key);
    if (value.isUndefined())
        return std::unexpected(missing(key));
    // Whole numbers pass as well: 3 is returned as 3.0.
    if (!value.isDouble())
        return std::unexpected(mistyped(key, "a number"));
    return value.toDouble();
}

std::expected<bool, QString> boolean(const QJsonObject &object, const QString &key)
{
    const auto value = object.value(key);
    if (value.isUndefined())
        return std::unexpected(missing(key));
    // Neither 1 nor "true" is taken for a boolean.
    if (!value.isBool())
        return std::unexpected(mistyped(key, "a boolean"));
    return value.toBool();
}

// The returned object can be passed to these functions again; a message then names only the inner
// key, not the one it was found under.
std::expected<QJsonObject, QString> object(const QJsonObject &object, const QString &key)
{
    const auto value = object.value(key);
    if (value.isUndefined())
        return std::unexpected(missing(key));
    if (!value.isObject())
        return std::unexpected(mistyped(key, "an object"));
    return value.toObject();
}

} // namespace JsonFields

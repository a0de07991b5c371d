#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>

// Strict readers of required JSON members: the member must exist and have the
// expected type, else the error names it.
namespace JsonFields {

[[nodiscard]] std::expected<QString, QString> string(const QJsonObject &object, const QString &key);
[[nodiscard]] std::expected<qint64, QString> integer(const QJsonObject &object, const QString &key);
[[nodiscard]] std::expected<double, QString> number(const QJsonObject &object, const QString &key);
[[nodiscard]] std::expected<bool, QString> boolean(const QJsonObject &object, const QString &key);
[[nodiscard]] std::expected<QJsonObject, QString> object(const QJsonObject &object,
                                                         const QString &key);

} // namespace JsonFields

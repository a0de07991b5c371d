#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>

// Strict readers of required JSON members: the member must exist and have the
// expected type, else the error names it.
namespace JsonFields {

std::expected<QString, QString> string(const QJsonObject &object, const QString &key);
std::expected<qint64, QString> integer(const QJsonObject &object, const QString &key);
std::expected<double, QString> number(const QJsonObject &object, const QString &key);
std::expected<bool, QString> boolean(const QJsonObject &object, const QString &key);
std::expected<QJsonObject, QString> object(const QJsonObject &object, const QString &key);

} // namespace JsonFields

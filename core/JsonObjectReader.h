#pragma once

#include "JsonError.h"
#include "Track.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <optional>

template<typename T> using JsonParser = std::expected<T, JsonError> (*)(const QJsonObject &);

// Reads the fields of one JSON object and keeps the first problem it meets,
// so a type's reader can take its fields one after another and decide once,
// at the end, whether it has a value. After a problem every getter returns a
// placeholder that `finish` never hands out.
//
// A required key that is missing or null is a problem; an optional one reads
// as absent. Whole numbers must be held exactly by the JSON value: fractions
// and anything beyond the 64-bit signed range are refused.
class JsonObjectReader {
public:
    explicit JsonObjectReader(QJsonObject object) : m_object(std::move(object)) { }

    // The object of a whole document; anything else is refused.
    [[nodiscard]] static std::expected<QJsonObject, JsonError> parse(const QByteArray &json);

    QString string(const QString &key);
    std::optional<QString> optionalString(const QString &key);
    qint64 int64(const QString &key);
    quint64 uint64(const QString &key);
    double number(const QString &key);
    bool boolean(const QString &key);
    QUuid uuid(const QString &key);
    QList<QUuid> uuidList(const QString &key);
    std::optional<QStringList> optionalStringList(const QString &key);
    Track track(const QString &key);
    // Seconds since 2001-01-01 00:00:00 UTC.
    QDateTime instant(const QString &key);
    QByteArray base64(const QString &key);

    template<typename T> T object(const QString &key, JsonParser<T> parse)
    {
        return nested<T>(key, true, parse).value_or(T {});
    }
    template<typename T> std::optional<T> optionalObject(const QString &key, JsonParser<T> parse)
    {
        return nested<T>(key, false, parse);
    }
    template<typename T> QList<T> objectList(const QString &key, JsonParser<T> parse);

    template<typename T> [[nodiscard]] std::expected<T, JsonError> finish(T value) const
    {
        if (m_error)
            return std::unexpected(*m_error);
        return value;
    }

private:
    std::optional<QJsonValue> take(const QString &key, bool required);
    std::optional<QString> text(const QString &key, bool required);
    void fail(const JsonError &error) { m_error = m_error.value_or(error); }
    template<typename T>
    std::optional<T> nested(const QString &key, bool required, JsonParser<T> parse);
    std::optional<QJsonArray> array(const QString &key, bool required);

    QJsonObject m_object;
    std::optional<JsonError> m_error;
};

template<typename T>
std::optional<T> JsonObjectReader::nested(const QString &key, bool required, JsonParser<T> parse)
{
    const std::optional<QJsonValue> value = take(key, required);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        fail({ key, QStringLiteral("must be an object") });
        return std::nullopt;
    }
    std::expected<T, JsonError> parsed = parse(value->toObject());
    if (!parsed) {
        fail(parsed.error().inside(key));
        return std::nullopt;
    }
    return std::move(*parsed);
}

template<typename T> QList<T> JsonObjectReader::objectList(const QString &key, JsonParser<T> parse)
{
    QList<T> list;
    const std::optional<QJsonArray> elements = array(key, true);
    if (!elements)
        return list;
    list.reserve(elements->size());
    for (qsizetype index = 0; index < elements->size(); ++index) {
        const QString where = QStringLiteral("%1[%2]").arg(key).arg(index);
        const QJsonValue element = elements->at(index);
        if (!element.isObject()) {
            fail({ where, QStringLiteral("must be an object") });
            return {};
        }
        std::expected<T, JsonError> parsed = parse(element.toObject());
        if (!parsed) {
            fail(parsed.error().inside(where));
            return {};
        }
        list.append(std::move(*parsed));
    }
    return list;
}

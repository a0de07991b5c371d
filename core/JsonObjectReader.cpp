/*
 * Reads typed fields from one JSON object and records the first failure with its key. Getters
 * reach the object through take, directly or by way of text, string, number or array; it handles
 * missing and null values and stops further reading once an error is held. Each getter then checks
 * the type and returns a harmless-looking placeholder on failure, so callers must pass their
 * result through finish before using it.
 */
#include "JsonObjectReader.h"

#include "ReferenceDate.h"
#include "UuidText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

namespace {

// QJsonValue keeps a whole number that fits 64 signed bits as an integer and
// anything else as a double, which may no longer be the number written.
std::optional<qint64> exactInteger(const QJsonValue &value)
{
    // isDouble is true for every JSON number, so the variant's type tells the two forms apart: 5
    // arrives as LongLong, 1.5 as Double.
    if (!value.isDouble() || value.toVariant().typeId() != QMetaType::LongLong)
        return std::nullopt;
    return value.toInteger();
}

} // namespace

// Errors here have an empty path, because no single key is at fault.
std::expected<QJsonObject, JsonError> JsonObjectReader::parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        return std::unexpected(JsonError { {},
                                           QStringLiteral("not valid JSON at offset %1: %2")
                                               .arg(error.offset)
                                               .arg(error.errorString()) });
    }
    if (!document.isObject())
        return std::unexpected(JsonError { {}, QStringLiteral("the document must be an object") });
    return document.object();
}

// An empty result means either an absent optional key or a failure, now or earlier. Callers need
// not tell them apart: they return a placeholder, and m_error decides the outcome in finish.
std::optional<QJsonValue> JsonObjectReader::take(const QString &key, bool required)
{
    if (m_error)
        return std::nullopt;
    // An absent key reads as undefined, which is distinct from an explicit null; the two differ
    // only in the message for a required key.
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail({ key,
                   value.isNull() ? QStringLiteral("must not be null")
                                  : QStringLiteral("is missing") });
        return std::nullopt;
    }
    return value;
}

// Shared by string and optionalString. An empty string is a value and passes.
std::optional<QString> JsonObjectReader::text(const QString &key, bool required)
{
    const std::optional<QJsonValue> value = take(key, required);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        fail({ key, QStringLiteral("must be a string") });
        return std::nullopt;
    }
    return value->toString();
}

std::optional<QString> JsonObjectReader::optionalString(const QString &key)
{
    return text(key, false);
}

QString JsonObjectReader::string(const QString &key)
{
    return text(key, true).value_or(QString());
}

qint64 JsonObjectReader::int64(const QString &key)
{
    const std::optional<QJsonValue> value = take(key, true);
    if (!value)
        return 0;
    const std::optional<qint64> number = exactInteger(*value);
    if (!number) {
        fail({ key,
               QStringLiteral(
                   "must be a whole number from -9223372036854775808 to 9223372036854775807") });
        return 0;
    }
    return *number;
}

// Only the sign needs checking here, as exactInteger already limits the top: 9223372036854775808
// is held as a double and refused.
quint64 JsonObjectReader::uint64(const QString &key)
{
    const std::optional<QJsonValue> value = take(key, true);
    if (!value)
        return 0;
    const std::optional<qint64> number = exactInteger(*value);
    // Larger unsigned values exist but cannot come through JSON exactly.
    if (!number || *number < 0) {
        fail({ key, QStringLiteral("must be a whole number from 0 to 9223372036854775807") });
        return 0;
    }
    return static_cast<quint64>(*number);
}

// Takes whole numbers as well as fractions; a very large integer may be rounded on its way to
// double.
double JsonObjectReader::number(const QString &key)
{
    const std::optional<QJsonValue> value = take(key, true);
    if (!value)
        return 0;
    if (!value->isDouble()) {
        fail({ key, QStringLiteral("must be a number") });
        return 0;
    }
    return value->toDouble();
}

bool JsonObjectReader::boolean(const QString &key)
{
    const std::optional<QJsonValue> value = take(key, true);
    if (!value)
        return false;
    if (!value->isBool()) {
        fail({ key, QStringLiteral("must be true or false") });
        return false;
    }
    return value->toBool();
}

QUuid JsonObjectReader::uuid(const QString &key)
{
    const QString text = string(key);
    // Tests the error and not the text, since an empty string may come from the document itself
    // and must then be refused as a UUID.
    if (m_error)
        return {};
    const std::optional<QUuid> id = uuidFromText(text);
    if (!id) {
        fail({ key, QStringLiteral("must be a UUID in its 36-character form") });
        return {};
    }
    return *id;
}

// One bad element discards the whole list and is named by its index, such as "sourceIDs[2]". An
// empty array is accepted, so a rule that demands a source belongs to the caller.
QList<QUuid> JsonObjectReader::uuidList(const QString &key)
{
    const std::optional<QJsonArray> elements = array(key, true);
    if (!elements)
        return {};
    QList<QUuid> ids;
    ids.reserve(elements->size());
    for (qsizetype index = 0; index < elements->size(); ++index) {
        const QJsonValue element = elements->at(index);
        const std::optional<QUuid> id
            = element.isString() ? uuidFromText(element.toString()) : std::nullopt;
        if (!id) {
            fail({ QStringLiteral("%1[%2]").arg(key).arg(index),
                   QStringLiteral("must be a UUID in its 36-character form") });
            return {};
        }
        ids.append(*id);
    }
    return ids;
}

// An absent key gives no list, while "[]" gives an empty one; callers can tell the two apart.
std::optional<QStringList> JsonObjectReader::optionalStringList(const QString &key)
{
    const std::optional<QJsonArray> elements = array(key, false);
    if (!elements)
        return std::nullopt;
    QStringList texts;
    texts.reserve(elements->size());
    for (qsizetype index = 0; index < elements->size(); ++index) {
        const QJsonValue element = elements->at(index);
        if (!element.isString()) {
            fail({ QStringLiteral("%1[%2]").arg(key).arg(index),
                   QStringLiteral("must be a string") });
            return std::nullopt;
        }
        texts.append(element.toString());
    }
    return texts;
}

Track JsonObjectReader::track(const QString &key)
{
    const QString text = string(key);
    // The microphone track is a mere placeholder here and says nothing about the document.
    if (m_error)
        return Track::microphone;
    const std::optional<Track> track = trackFromString(text);
    if (!track) {
        fail({ key, QStringLiteral("must be \"microphone\" or \"system\"") });
        return Track::microphone;
    }
    return *track;
}

// Goes through number first, so a wrong type and an out-of-range date get different messages.
QDateTime JsonObjectReader::instant(const QString &key)
{
    const double seconds = number(key);
    if (m_error)
        return {};
    const std::optional<QDateTime> date = dateFromReferenceSeconds(seconds);
    if (!date) {
        fail({ key, QStringLiteral("is too far from 2001 to be a date") });
        return {};
    }
    return *date;
}

// Without the abort flag Qt's decoder would skip invalid characters and return altered bytes.
// Empty text decodes to an empty array and is not an error.
QByteArray JsonObjectReader::base64(const QString &key)
{
    const QString text = string(key);
    if (m_error)
        return {};
    // Characters outside Latin-1 become '?', which the decoder refuses.
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        fail({ key, QStringLiteral("must be base64 text") });
        return {};
    }
    return std::move(*decoded);
}

// Checks the container alone; the callers check the elements, as they know the expected type and
// can put the index in the path.
std::optional<QJsonArray> JsonObjectReader::array(const QString &key, bool required)
{
    const std::optional<QJsonValue> value = take(key, required);
    if (!value)
        return std::nullopt;
    if (!value->isArray()) {
        fail({ key, QStringLiteral("must be an array") });
        return std::nullopt;
    }
    return value->toArray();
}

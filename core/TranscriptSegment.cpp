/*
 * Turns a segment into JSON and back under one set of keys, so a key changed in toJson must change
 * in fromJson too. The reader gathers the fields and gives the verdict once, at the end.
 */
#include "TranscriptSegment.h"

#include "JsonObjectReader.h"
#include "JsonWriting.h"
#include "UuidText.h"

QJsonObject TranscriptSegment::toJson() const
{
    // QJsonValue has no constructor for quint64, so the two sequences go through jsonNumber while
    // the qint64 fields convert directly.
    QJsonObject object {
        { QStringLiteral("id"), uuidText(id) },
        { QStringLiteral("track"), toString(track) },
        { QStringLiteral("startMS"), startMS },
        { QStringLiteral("endMS"), endMS },
        { QStringLiteral("revision"), revision },
        { QStringLiteral("text"), text },
        { QStringLiteral("final"), final },
        { QStringLiteral("sequenceStart"), jsonNumber(sequenceStart) },
        { QStringLiteral("sequenceEnd"), jsonNumber(sequenceEnd) },
    };
    // The key is left out when there is no correction, so a correction to an empty text stays
    // distinct from none.
    if (correctedText)
        object.insert(QStringLiteral("correctedText"), *correctedText);
    return object;
}

std::expected<TranscriptSegment, JsonError> TranscriptSegment::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    TranscriptSegment segment {
        .id = in.uuid(QStringLiteral("id")),
        .track = in.track(QStringLiteral("track")),
        .startMS = in.int64(QStringLiteral("startMS")),
        .endMS = in.int64(QStringLiteral("endMS")),
        .revision = in.int64(QStringLiteral("revision")),
        .text = in.string(QStringLiteral("text")),
        .correctedText = in.optionalString(QStringLiteral("correctedText")),
        .final = in.boolean(QStringLiteral("final")),
        .sequenceStart = in.uint64(QStringLiteral("sequenceStart")),
        .sequenceEnd = in.uint64(QStringLiteral("sequenceEnd")),
    };
    // No field is checked as it is read; the caller gets a segment or an error from finish alone.
    return in.finish(std::move(segment));
}

/*
 * Turns a session record into JSON and back. `toJson` first lets `unwritable` look for values that
 * would not survive the trip, and builds the object only when there are none. `fromJson` reads the
 * same keys through one `JsonObjectReader`, whose `finish` decides between the record and an
 * error. A key changed on one side must change on the other, and stored records still carry the
 * old one.
 */
#include "SessionRecord.h"

#include "JsonObjectReader.h"
#include "JsonWriting.h"
#include "ReferenceDate.h"
#include "UuidText.h"

#include <QJsonArray>

#include <cmath>

namespace {

// Returns the first problem found, in the order date, duration, segments, or nothing when the
// record can be written.
[[nodiscard]] std::optional<JsonError> unwritable(const SessionRecord &record)
{
    if (!record.startedAt.isValid())
        return JsonError { QStringLiteral("startedAt"), QStringLiteral("is not a valid date") };
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(record.duration))
        return JsonError { QStringLiteral("duration"), QStringLiteral("is not a finite number") };
    const QList<TranscriptSegment> &segments = record.transcript.segments();
    for (qsizetype index = 0; index < segments.size(); ++index) {
        if (segments.at(index).sequenceEnd > largestExactJsonUnsigned
            || segments.at(index).sequenceStart > largestExactJsonUnsigned) {
            // The path counts from 0, so the third segment is reported as
            // "transcript.segments[2]".
            return JsonError { QStringLiteral("transcript.segments[%1]").arg(index),
                               QStringLiteral("has a sequence number beyond 9223372036854775807") };
        }
    }
    return std::nullopt;
}

} // namespace

// The id comes from its member initialiser, so each call makes a new one.
SessionRecord::SessionRecord(QString title, QString mode, QDateTime startedAt, bool isExample)
    : title(std::move(title)), startedAt(std::move(startedAt)), mode(std::move(mode)),
      isExample(isExample)
{
}

std::expected<QJsonObject, JsonError> SessionRecord::toJson() const
{
    if (const std::optional<JsonError> error = unwritable(*this))
        return std::unexpected(*error);
    QJsonObject object {
        { QStringLiteral("id"), uuidText(id) },
        { QStringLiteral("title"), title },
        { QStringLiteral("startedAt"), secondsSinceReferenceDate(startedAt) },
        { QStringLiteral("duration"), duration },
        { QStringLiteral("mode"), mode },
        { QStringLiteral("isExample"), isExample },
        { QStringLiteral("transcript"), transcript.toJson() },
        { QStringLiteral("userNotes"), userNotes },
        { QStringLiteral("interrupted"), interrupted },
    };
    // Absent optionals leave their key out altogether. An empty suggestion list is still written,
    // as an empty array, and so stays distinct from none.
    if (notes)
        object.insert(QStringLiteral("notes"), notes->toJson());
    if (savedSuggestions)
        object.insert(QStringLiteral("savedSuggestions"),
                      QJsonArray::fromStringList(*savedSuggestions));
    return object;
}

std::expected<SessionRecord, JsonError> SessionRecord::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    // Starts with a random id, which the next line replaces with the stored one.
    SessionRecord record;
    record.id = in.uuid(QStringLiteral("id"));
    record.title = in.string(QStringLiteral("title"));
    record.startedAt = in.instant(QStringLiteral("startedAt"));
    record.duration = in.number(QStringLiteral("duration"));
    record.mode = in.string(QStringLiteral("mode"));
    record.isExample = in.boolean(QStringLiteral("isExample"));
    record.transcript = in.object<Transcript>(QStringLiteral("transcript"), &Transcript::fromJson);
    record.notes
        = in.optionalObject<InterviewNotes>(QStringLiteral("notes"), &InterviewNotes::fromJson);
    record.userNotes = in.string(QStringLiteral("userNotes"));
    record.interrupted = in.boolean(QStringLiteral("interrupted"));
    record.savedSuggestions = in.optionalStringList(QStringLiteral("savedSuggestions"));
    // The reads above hand back plain values, so this must come last: it is the step that yields
    // the error.
    return in.finish(std::move(record));
}

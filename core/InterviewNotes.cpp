/*
 * Checks generated notes against a transcript and converts them to and from JSON. Reading proves
 * only the shape of the data: fromJson does not call validate, so a caller who needs grounded
 * items must run it with the transcript. Items are converted by GroundedItem, whose errors come
 * back with their place in the list.
 */
#include "InterviewNotes.h"

#include "JsonObjectReader.h"
#include "Transcript.h"

#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace {

QJsonArray itemsJson(const QList<GroundedItem> &items)
{
    QJsonArray array;
    for (const GroundedItem &item : items)
        array.append(item.toJson());
    return array;
}

} // namespace

std::expected<void, DomainError> InterviewNotes::validate(const Transcript &against) const
{
    // Collected once, so each source is a hash lookup instead of another walk over the segments.
    QSet<QUuid> finalIDs;
    for (const TranscriptSegment &segment : against.segments()) {
        if (segment.final)
            finalIDs.insert(segment.id);
    }
    if (finalIDs.isEmpty())
        return std::unexpected(DomainError::emptyTranscript);

    // all_of is true for an empty list, so the separate emptiness test is what refuses an item
    // without sources.
    const auto grounded = [&finalIDs](const GroundedItem &item) {
        return !item.sourceIDs.isEmpty()
            && std::all_of(item.sourceIDs.cbegin(), item.sourceIDs.cend(),
                           [&finalIDs](const QUuid &id) { return finalIDs.contains(id); });
    };
    // Notes with no points and no actions pass, as there is nothing left to ground.
    if (!std::all_of(points.cbegin(), points.cend(), grounded)
        || !std::all_of(actions.cbegin(), actions.cend(), grounded))
        return std::unexpected(DomainError::invalidReference);
    return {};
}

QJsonObject InterviewNotes::toJson() const
{
    return {
        { QStringLiteral("summary"), summary },
        { QStringLiteral("points"), itemsJson(points) },
        { QStringLiteral("actions"), itemsJson(actions) },
        { QStringLiteral("transcriptRevision"), transcriptRevision },
        { QStringLiteral("promptVersion"), promptVersion },
    };
}

std::expected<InterviewNotes, JsonError> InterviewNotes::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    // An error inside a list keeps its position: a third point without text is reported at
    // "points[2].text".
    InterviewNotes notes {
        .summary = in.string(QStringLiteral("summary")),
        .points = in.objectList<GroundedItem>(QStringLiteral("points"), &GroundedItem::fromJson),
        .actions = in.objectList<GroundedItem>(QStringLiteral("actions"), &GroundedItem::fromJson),
        .transcriptRevision = in.int64(QStringLiteral("transcriptRevision")),
        .promptVersion = in.string(QStringLiteral("promptVersion")),
    };
    return in.finish(std::move(notes));
}

#pragma once

#include "DomainError.h"
#include "JsonError.h"
#include "TranscriptSegment.h"

#include <QHash>
#include <QJsonObject>
#include <QList>

#include <expected>

// The merged transcript of one session: segments ordered by start time, then
// by the upper-case text of their ids, and a revision that grows whenever the
// final content changes or the user corrects a segment.
//
// A merge places the segment where it belongs instead of sorting the list
// again, so it stays cheap as a long interview grows.
class Transcript {
public:
    Transcript() = default;
    // Keeps the given order and revision as they are, as stored transcripts
    // are read; the next successful merge restores the transcript order.
    Transcript(QList<TranscriptSegment> segments, qint64 revision);

    const QList<TranscriptSegment> &segments() const { return m_segments; }
    qint64 revision() const { return m_revision; }
    // The final segments in transcript order.
    QList<TranscriptSegment> finals() const;

    // Takes a new or updated segment. Fails with invalidFrame for impossible
    // times or sequences and with stale for an outdated update; a failed merge
    // changes nothing. A new segment without text is ignored.
    [[nodiscard]] std::expected<void, DomainError> merge(const TranscriptSegment &incoming);
    // Records the user's correction of a segment; an unknown id is ignored.
    void correct(const QUuid &id, const QString &text);

    QJsonObject toJson() const;
    [[nodiscard]] static std::expected<Transcript, JsonError> fromJson(const QJsonObject &object);

private:
    qsizetype indexOf(const QUuid &id) const;
    qsizetype placeFor(qint64 startMS, const QUuid &id) const;
    void store(qsizetype index, const TranscriptSegment &segment);
    void restoreOrder();

    QList<TranscriptSegment> m_segments;
    qint64 m_revision = 0;
    // While `m_ordered`, the list is in transcript order with unique ids and
    // this maps every id to its segment's start, which with the id gives its
    // place by binary search.
    QHash<QUuid, qint64> m_startByID;
    bool m_ordered = true;
};

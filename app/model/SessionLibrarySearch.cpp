/*
 * Filters the library by scanning one folded key per record. Each pass builds a new table of
 * entries, moving over those that still describe their record and folding the text again only for
 * the others, then replaces the old table with it.
 */
#include "SessionLibrarySearch.h"

#include "Exporter.h"

#include <QStringList>

#include <cstring>

namespace {

bool contains(const QByteArray &key, const QByteArray &query)
{
    return memmem(key.constData(), static_cast<size_t>(key.size()), query.constData(),
                  static_cast<size_t>(query.size()))
        != nullptr;
}

} // namespace

SessionLibrarySearch::Entry SessionLibrarySearch::Entry::of(const SessionRecord &record)
{
    QStringList finals;
    for (const TranscriptSegment &segment : record.transcript.finals())
        finals.append(segment.displayText());
    // Spaces keep the last word of one part from running into the first word of the next.
    const QString text = record.title + QLatin1Char(' ') + record.userNotes + QLatin1Char(' ')
        + finals.join(QLatin1Char(' '));
    return { record.title, record.userNotes, record.transcript.segments(),
             Exporter::searchKey(text).toUtf8() };
}

bool SessionLibrarySearch::Entry::describes(const SessionRecord &record) const
{
    const QList<TranscriptSegment> &current = record.transcript.segments();
    // Compares the address and size of the segment list instead of its contents, so the cost does
    // not grow with the transcript.
    return current.constData() == segments.constData() && current.size() == segments.size()
        && record.title == title && record.userNotes == userNotes;
}

QList<SessionRecord> SessionLibrarySearch::filter(const QList<SessionRecord> &records,
                                                  const QString &search)
{
    // Entries of records that left the library go with this pass.
    QHash<QUuid, Entry> current;
    current.reserve(records.size());
    const QByteArray query = Exporter::searchKey(search).toUtf8();
    QList<SessionRecord> kept;
    for (const SessionRecord &record : records) {
        auto entry = current.find(record.id);
        // The new table is tried first because a repeated id may already have had its earlier
        // entry moved out.
        if (entry == current.end() || !entry->describes(record)) {
            const auto earlier = m_entries.find(record.id);
            entry = current.insert(record.id,
                                   earlier != m_entries.end() && earlier->describes(record)
                                       ? std::move(*earlier)
                                       : Entry::of(record));
        }
        // Entries are made even for an empty search, so the first keystroke finds the keys ready.
        if (search.isEmpty() || contains(entry->key, query))
            kept.append(record);
    }
    m_entries = std::move(current);
    return kept;
}

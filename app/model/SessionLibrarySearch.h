#pragma once

#include "SessionRecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

// The library's search: the search form of each record's title, notes and
// final transcript, folded once when the record arrives or changes, so that
// a keystroke only scans text already folded.
class SessionLibrarySearch {
public:
    // The records whose search text contains the search form of `search`,
    // in order; every record while `search` is empty.
    QList<SessionRecord> filter(const QList<SessionRecord> &records, const QString &search);

private:
    struct Entry {
        static Entry of(const SessionRecord &record);
        // Whether `key` still holds `record`'s text. Holding the segment list
        // keeps its shared data alive, so the same data means the same
        // segments: any edit of the record's copy detaches it.
        bool describes(const SessionRecord &record) const;

        QString title;
        QString userNotes;
        QList<TranscriptSegment> segments;
        // UTF-8, where a substring of code points is a substring of bytes.
        QByteArray key;
    };

    QHash<QUuid, Entry> m_entries;
};

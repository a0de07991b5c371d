#pragma once

#include "store/ContentKey.h"
#include "store/StoreError.h"

#include "SessionRecord.h"
#include "TranscriptSegment.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>
#include <optional>

// A final segment as the journal keeps it, with the listening time the record
// had when it came in.
struct JournalSegment {
    TranscriptSegment segment;
    double duration = 0;
};

// What a record's journal holds, as far as it can be read.
struct JournalContents {
    // The record as it was when the journal began, without its transcript.
    std::optional<SessionRecord> header;
    // The record without its transcript as the journal's last entry of its
    // details gave it: the header, or a later entry of the running
    // session's title, notes and suggestions.
    std::optional<SessionRecord> details;
    QList<JournalSegment> segments;
    // The longest listening time any entry gave.
    double duration = 0;
    // Entries that could not be used: cut off by a crash, altered, or sealed
    // for another place.
    int skipped = 0;

    // Merges the segments into the record by the transcript's own rules, so a
    // segment the record already holds changes nothing and replaying twice
    // gives the same record. Details kept at the record's listening time or
    // later replace its own; the transcript stays the record's.
    void replayInto(SessionRecord &record) const;
};

// The append-only journals of the running records of one owner's folder: a
// file per record ("<id>.journal") whose entries are sealed one by one under
// the content key. Each entry's associated data are the owner, the file name
// (so the record's id) and the entry's number, so an entry opens only in its
// own place: one moved, dropped or swapped is refused. Entry 0 is the record
// without its transcript; a later entry is one final segment, the record
// without its transcript again (its details changed), or just the listening
// time.
//
// A final segment costs one small sealed append and a data sync, however long
// the transcript has grown, and so does keeping the running record's details
// between full saves; the full record is written at the save points, and each
// full save drops the journal entries it contains.
//
// Not thread-safe: the repository runs every call on its one worker thread.
class SessionJournal {
public:
    static QString fileName(const QUuid &id);
    static bool isFileName(const QString &name);
    // The record a journal file belongs to, for names this store writes only.
    static std::optional<QUuid> recordOf(const QString &name);

    SessionJournal(QString owner, QString directory, ContentKey key);

    // Appends one final segment of the running record; `record` gives the
    // record's id, its listening time and, for a new journal, its header.
    [[nodiscard]] std::expected<void, StoreError> append(const SessionRecord &record,
                                                         const TranscriptSegment &segment);

    // Keeps the running record's details: its listening time alone when
    // nothing else changed since the journal last held them, otherwise the
    // record without its transcript.
    [[nodiscard]] std::expected<void, StoreError> appendDetails(const SessionRecord &record);

    // Before `record` is written in full: a journal of it that does not end
    // with the details the save writes takes them, so that details it holds
    // after them, even at the same listening time, are known to be newer
    // than the record. A record without a journal needs none.
    [[nodiscard]] std::expected<void, StoreError> markFullSave(const SessionRecord &record);

    [[nodiscard]] std::expected<JournalContents, StoreError> read(const QUuid &id) const;

    // After `saved` was written in full: removes the journal when the record
    // holds every segment in it, otherwise keeps just the ones it lacks.
    [[nodiscard]] std::expected<void, StoreError> compact(const SessionRecord &saved);

    // Removes the record's journal; a missing one is no error.
    [[nodiscard]] std::expected<void, StoreError> remove(const QUuid &id);

    // Drops what is known of journals whose folder is gone.
    void forgetAll() { m_tails.clear(); }

private:
    // Where appends to a journal go on: the size of its whole, readable
    // entries, their count, the segments among them and the last details
    // they hold, as compact JSON without the listening time.
    struct Tail {
        qint64 size = 0;
        qint64 entries = 0;
        QList<JournalSegment> segments;
        QByteArray details;
    };

    struct Reading {
        JournalContents contents;
        qint64 wholeSize = 0;
        qint64 entries = 0;
    };

    [[nodiscard]] std::expected<Reading, StoreError> readFile(const QUuid &id) const;
    [[nodiscard]] std::expected<QByteArray, StoreError>
    sealEntry(const QJsonObject &entry, qint64 number, const QString &name) const;
    // The journal's tail, read from disk when this run has not written to it
    // yet. The pointer stays valid until the tails change.
    [[nodiscard]] std::expected<Tail *, StoreError> tailOf(const QUuid &id,
                                                           const SessionRecord &record);
    [[nodiscard]] std::expected<Tail, StoreError> rewrite(const SessionRecord &header,
                                                          const QList<JournalSegment> &segments);
    // Seals the framed entries after the tail's and appends them in one write.
    [[nodiscard]] std::expected<void, StoreError> appendEntries(const QUuid &id, Tail &tail,
                                                                const QList<QJsonObject> &entries);
    QString pathOf(const QUuid &id) const;

    QString m_owner;
    QString m_directory;
    ContentKey m_key;
    QHash<QUuid, Tail> m_tails;
};

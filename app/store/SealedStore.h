#pragma once

#include "store/ContentKey.h"
#include "store/SessionJournal.h"
#include "store/SessionListing.h"
#include "store/StoreError.h"

#include "CandidateProfile.h"
#include "SessionRecord.h"
#include "TranscriptSegment.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <expected>

// One owner's store folder, worked on synchronously: each value is a file of
// its own, its compact JSON sealed under the owner's content key with the
// owner and the file name as associated data. A file therefore opens only
// under its own name in its own owner's folder.
//
// Not thread-safe: the repository runs every call on its one worker thread.
class SealedStore {
public:
    static QString recordFileName(const QUuid &id);
    static QString profileFileName();
    // Whether the folder holds a file that only a content key can open. A
    // folder that does not exist holds none.
    [[nodiscard]] static std::expected<bool, StoreError> holdsSealedFiles(const QString &directory);

    SealedStore(QString owner, QString directory, ContentKey key);

    // Writes the whole record, then drops the journal entries it now holds.
    [[nodiscard]] std::expected<void, StoreError> save(const SessionRecord &record);
    // Keeps one final segment of a running record in the record's journal,
    // at a cost that follows the segment rather than the transcript.
    [[nodiscard]] std::expected<void, StoreError> appendSegment(const SessionRecord &record,
                                                                const TranscriptSegment &segment);
    // Keeps a running record's details (all but its transcript) in its
    // journal, at a cost that does not grow with the transcript.
    [[nodiscard]] std::expected<void, StoreError> appendDetails(const SessionRecord &record);
    // Reads every record and replays its journal over it; a journal whose
    // record file is missing becomes an interrupted record of its own.
    // Removes records older than the retention period with their journals,
    // and skips (and counts) files and journal entries that cannot be read;
    // an interrupted record's title is marked in the listed copy.
    [[nodiscard]] std::expected<SessionListing, StoreError> list(const QDateTime &now,
                                                                 int retentionDays);
    // Removes the record and its journal.
    [[nodiscard]] std::expected<void, StoreError> deleteRecord(const QUuid &id);

    [[nodiscard]] std::expected<void, StoreError> saveProfile(const CandidateProfile &profile);
    // The empty profile when none is stored.
    [[nodiscard]] std::expected<CandidateProfile, StoreError> loadProfile();
    [[nodiscard]] std::expected<void, StoreError> deleteProfile();

    // Refuses every later save, then removes the folder with everything in it.
    [[nodiscard]] std::expected<void, StoreError> deleteFolder();

private:
    [[nodiscard]] std::expected<void, StoreError> seal(const QJsonObject &value,
                                                       const QString &name);
    [[nodiscard]] std::expected<QJsonObject, StoreError> read(const QString &name) const;
    [[nodiscard]] std::expected<SessionRecord, StoreError> readRecord(const QString &name) const;
    [[nodiscard]] std::expected<void, StoreError> refuseWhenDeleted() const;
    QString pathOf(const QString &name) const;

    QString m_owner;
    QString m_directory;
    ContentKey m_key;
    SessionJournal m_journal;
    bool m_deleted = false;
};

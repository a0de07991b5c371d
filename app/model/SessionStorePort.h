#pragma once

#include "CandidateProfile.h"
#include "SessionRecord.h"
#include "TranscriptSegment.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>

// What a listing could not read: record files (kept on disk untouched) and
// journal entries left out of the records they belong to.
struct UnreadCounts {
    int records = 0;
    int entries = 0;
    bool operator==(const UnreadCounts &) const = default;
};

struct StoredRecords {
    QList<SessionRecord> records;
    UnreadCounts unread;
};

// The open encrypted store of one account. It serialises its own work.
class SessionStorePort {
public:
    virtual ~SessionStorePort() = default;

    // Seals the record and replaces its earlier file; fails with a
    // description the user can read.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> save(SessionRecord record) = 0;

    // Keeps one final segment of the running record, already merged into
    // `record`, on disk before it returns, at a cost that does not grow with
    // the transcript.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>>
    appendSegment(SessionRecord record, TranscriptSegment segment) = 0;

    // Keeps what the running record holds beside its transcript (listening
    // time, title, notes, suggestions) on disk before it returns, at a cost
    // that does not grow with the transcript; its transcript is not read.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>>
    appendDetails(SessionRecord record) = 0;

    // ---- library, account and profile
    // The records kept within `retentionDays` of `now`, newest first; older
    // ones are deleted.
    [[nodiscard]] virtual QCoro::Task<std::expected<StoredRecords, QString>> list(QDateTime now,
                                                                                  int retentionDays)
        = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> deleteRecord(QUuid id) = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>>
    saveProfile(CandidateProfile profile) = 0;
    // An empty profile when none is stored.
    [[nodiscard]] virtual QCoro::Task<std::expected<CandidateProfile, QString>> loadProfile() = 0;
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> deleteProfile() = 0;
    // Removes the records, the profile and the content key; the store is
    // spent afterwards.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>> deleteAll() = 0;
    // ---- end of library, account and profile
};

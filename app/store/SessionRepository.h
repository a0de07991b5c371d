#pragma once

#include "store/Keychain.h"
#include "store/SessionListing.h"
#include "store/StoreError.h"

#include "CandidateProfile.h"
#include "SessionRecord.h"
#include "TranscriptSegment.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>

class SealedStore;
class SerialWorker;

// The sealed session records and preparation profile of one account, in a
// folder of its own under the user's data folder, opened with a content key
// that lives only in the keyring.
//
// Every call is handed to the repository's worker thread and runs there one
// at a time in the order of the calls; the caller awaits the result on the
// main thread. Keyring calls are made on the main thread.
class SessionRepository {
public:
    // The user's data folder for the app: every owner's store is a folder in
    // it named by the owner's hash.
    static QString defaultRoot();

    // Reuses the owner's content key, or makes one for an owner who has no
    // sealed files yet; creates the owner's folder.
    [[nodiscard]] static QCoro::Task<std::expected<SessionRepository, StoreError>>
    open(QString owner, Keychain keychain = Keychain(), QString root = defaultRoot());

    // Waits for the work already handed in; touches no file of its own.
    ~SessionRepository();

    // Moving keeps the queue and the work in it; a moved-from repository is
    // not used again.
    SessionRepository(SessionRepository &&) noexcept;
    SessionRepository &operator=(SessionRepository &&) noexcept;
    SessionRepository(const SessionRepository &) = delete;
    SessionRepository &operator=(const SessionRepository &) = delete;

    const QString &directory() const { return m_directory; }

    // Writes the whole record; the journal entries it now holds are dropped.
    [[nodiscard]] QCoro::Task<std::expected<void, StoreError>> save(SessionRecord record);
    // Keeps one final segment of the running record on disk before it
    // returns, at a cost that does not grow with the transcript: a sealed
    // entry appended to the record's journal. `record` gives its id and its
    // listening time; its transcript is not read. Loading and listing replay
    // the journal over the last full save.
    [[nodiscard]] QCoro::Task<std::expected<void, StoreError>>
    appendSegment(SessionRecord record, TranscriptSegment segment);
    // Keeps what the running record holds beside its transcript (listening
    // time, title, notes, suggestions) on disk before it returns, as an entry
    // of its journal: its transcript is not read. Loading and listing take
    // these details when they are newer than the last full save.
    [[nodiscard]] QCoro::Task<std::expected<void, StoreError>> appendDetails(SessionRecord record);
    [[nodiscard]] QCoro::Task<std::expected<SessionListing, StoreError>>
    list(QDateTime now = QDateTime::currentDateTimeUtc(), int retentionDays = 30);
    [[nodiscard]] QCoro::Task<std::expected<void, StoreError>> deleteRecord(QUuid id);

    [[nodiscard]] QCoro::Task<std::expected<void, StoreError>>
    saveProfile(CandidateProfile profile);
    [[nodiscard]] QCoro::Task<std::expected<CandidateProfile, StoreError>> loadProfile();
    [[nodiscard]] QCoro::Task<std::expected<void, StoreError>> deleteProfile();

    // Removes the folder and then the content key. From the moment it runs,
    // every later save fails; the repository is spent.
    [[nodiscard]] QCoro::Task<std::expected<void, StoreError>> deleteAll();

private:
    SessionRepository(QString owner, QString directory, Keychain keychain,
                      std::unique_ptr<SerialWorker> worker, std::shared_ptr<SealedStore> store);

    QString m_owner;
    QString m_directory;
    Keychain m_keychain;
    std::unique_ptr<SerialWorker> m_worker;
    // Used on the worker thread only.
    std::shared_ptr<SealedStore> m_store;
};

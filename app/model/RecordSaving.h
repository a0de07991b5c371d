#pragma once

#include "SessionStorePort.h"

#include "SessionRecord.h"
#include "TranscriptSegment.h"

#include "async/OwnerLifetime.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

class AppModel;
class Clock;

// The running record and its saving. This engine holds the record under way
// (`current`: every other engine and view asks it, and changes it through
// it), keeps it in the open store of the account it was made under as the
// session goes, saves it when the session ends, and keeps each finished record
// no store has taken yet until one does: on the next store operation, on a
// timer that backs off, and once more before the app quits. It publishes
// the record and which listed records are not saved through its own signals,
// which the model passes on to the views, and tells the user of a failed
// save once, taking the text back when a save works again.
class RecordSaving : public QObject {
    Q_OBJECT

public:
    RecordSaving(AppModel &model, Clock &clock);
    ~RecordSaving() override;

    // The running record. A new one belongs to the account signed in when it
    // becomes current.
    const std::optional<SessionRecord> &current() const { return m_current; }
    void setCurrent(std::optional<SessionRecord> value);
    // Merges a transcript piece into `current` in place, so a long transcript
    // is never copied whole, and notifies; false when the record turned the
    // piece away.
    bool merge(const TranscriptSegment &segment);

    // Stores `current` with `elapsed` as its duration when the open store is
    // its account's: whole, or, while the session listens and every write
    // since the last whole save worked, as the details the journal of its
    // finals lacks.
    void saveRunning(double elapsed, bool listening);
    // Keeps one final segment, already merged into `current`, in the store's
    // journal of the running record.
    void appendFinal(const TranscriptSegment &segment, double elapsed);

    // Where the record of a session that ended went.
    enum class Finished {
        saved,
        // Its save failed; it is kept and saved again.
        failed,
        // Kept until the store that is opening opens.
        pending,
        // The account changed meanwhile: it is dropped with that account.
        accountChanged,
        // No store could be opened; kept until one is.
        unsaved,
    };
    // Ends the running record after `elapsed` seconds and saves it whole into
    // its account's store, or keeps it; lists it in the library either way.
    QCoro::Task<Finished> finish(double elapsed);
    // Tells the user where the record of a session with speech went.
    void tellFinished(Finished finished);
    // The quit's stop did not end in time: saves the running record marked as
    // interrupted. A failure counts as a loss `quitLoss` tells of.
    QCoro::Task<> saveInterrupted();

    // Records whose last save failed or that no store has taken yet; they
    // stay listed, and are saved again until a save succeeds.
    const QSet<QUuid> &unsavedRecords() const { return m_unsavedRecords; }

    // Finished records that no store has taken yet: none was open, or the
    // last save failed. They stay listed as unsaved.
    // Saves the records kept for `owner` into the store just opened for it;
    // records of another account stay kept.
    void savePendingRecords(const QString &owner);
    // Nothing is going to save what was kept for `owner`: says so.
    void abandonPendingRecords(const QString &owner);
    // Drops what was kept for any account but `owner`.
    void keepPendingRecordsOf(const QString &owner);
    qsizetype pendingRecordCount() const { return m_pendingRecords.size(); }
    // Tries once more to save every record kept for the open store.
    void retryPendingSaves();
    // The user edited a listed record: a kept one is saved with the edit.
    void pendingRecordEdited(const SessionRecord &record);
    // The user deleted a listed record: a kept one is never saved.
    void pendingRecordDeleted(QUuid id);
    // The last try before the app quits: the kept records. Ends when each
    // save has its outcome.
    QCoro::Task<> saveBeforeQuit();
    // What quitting now would lose, as the user is told before the app goes;
    // absent when nothing would be lost.
    std::optional<QString> quitLoss() const;

    // The first wait of the retry timer and the longest it backs off to.
    static constexpr double firstRetrySeconds = 5;
    static constexpr double longestRetrySeconds = 300;

signals:
    // The running record was replaced, or a piece was merged into it.
    void currentChanged();
    void unsavedRecordsChanged();

private:
    // A finished session that no store has taken yet.
    struct PendingRecord {
        // The store owner it belongs to.
        QString owner;
        SessionRecord record;
        // Raised with each new value of the record, so a save of an older
        // value that ends late does not count for the newer one.
        std::uint64_t version = 0;
        bool saving = false;
        // Why its last save failed; absent while no store took a try.
        std::optional<QString> failure;
    };

    // The open store when it is the running record's account's.
    std::shared_ptr<SessionStorePort> runningStore() const;
    // A copy of the running record on its way to its store.
    struct Write {
        std::shared_ptr<SessionStorePort> store;
        SessionRecord record;
    };
    // The running record with `elapsed` as its duration and its store;
    // absent while the open store is not its account's.
    std::optional<Write> prepareWrite(double elapsed);
    // Settles the outcome of a write of the running record `id` that is
    // under way.
    QCoro::Task<> settleWhenWritten(QUuid id, QCoro::Task<std::expected<void, QString>> writing,
                                    bool whole);
    // Applies the outcome of a save (`whole`) or an append of the record
    // `id` to the unsaved flag, the library and the error.
    void settleSave(QUuid id, const std::expected<void, QString> &result, bool whole);
    // Tells the user why a save failed, and remembers what was said.
    void reportSaveFailure(const QString &failure);
    // A save worked again: the texts that told of failed saves go, unless a
    // record still fails to save.
    void clearSaveFailure();
    // Puts the record into the library list, replacing its earlier entry.
    void keepInLibrary(const SessionRecord &record);
    // Keeps `record` of `owner` until a store takes it, in place of an older
    // value; `failure` is why its save failed, when one was tried.
    void keepPending(const QString &owner, const SessionRecord &record,
                     std::optional<QString> failure);
    // The pending records of `owner` not being saved already, marked as being
    // saved.
    QList<PendingRecord> takeDuePending(const QString &owner);
    QCoro::Task<> savePending(QUuid id, std::uint64_t version, SessionRecord record,
                              std::shared_ptr<SessionStorePort> store);
    QCoro::Task<> retryLater();
    // Publishes which listed records are not saved.
    void publishUnsaved();

    QString notSavedYetNotice() const;
    QString accountChangedNotice() const;
    QString unsavedNotice() const;

    AppModel &m_model;
    Clock &m_clock;

    std::optional<SessionRecord> m_current;
    // The account the current record belongs to, fixed when it became
    // current.
    QString m_owner;
    // A save or append of the current record failed since its last full save
    // succeeded; the user was told once.
    bool m_unsaved = false;
    // What `unsavedRecords` answers, as last published.
    QSet<QUuid> m_unsavedRecords;
    // Why the last save of the running record failed.
    QString m_runningFailure;
    // The save failure last shown as the error.
    QString m_shownSaveFailure;

    QList<PendingRecord> m_pendingRecords;
    std::uint64_t m_pendingVersion = 0;
    // The retry timer's loop runs.
    bool m_retrying = false;

    OwnerLifetime<RecordSaving> m_lifetime;
};

/*
 * Keeps finished records in a list until a store accepts them, at most one entry per record id.
 * keepPending adds or replaces an entry, takeDuePending marks the entries of one account as being
 * saved, and savePending writes a copy and then settles the entry it came from. The saving flag
 * stops two writes of one entry from overlapping, and the version tells whether the value written
 * is still the latest. Changes to the list or to m_unsaved are followed by publishUnsaved, so that
 * the published set matches them.
 */
#include "RecordSaving.h"

#include "AppModel.h"

#include "async/Clock.h"

#include <algorithm>

// Finished records that no store has taken yet: kept per account, saved again
// on the next store operation, on a timer that backs off and before the app
// quits, and counted as a loss when it quits without them.

void RecordSaving::savePendingRecords(const QString &owner)
{
    // The retry works on whichever account is open, so a call for another owner must stop here.
    if (m_model.account().store() && m_model.account().openOwner() == owner)
        retryPendingSaves();
}

void RecordSaving::abandonPendingRecords(const QString &owner)
{
    if (std::any_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                    [&](const PendingRecord &kept) { return kept.owner == owner; }))
        m_model.setNotice(unsavedNotice());
}

void RecordSaving::keepPendingRecordsOf(const QString &owner)
{
    // The switch clears the lines of the previous account; the loss of what
    // was kept for it is told after that.
    if (m_pendingRecords.removeIf([&](const PendingRecord &kept) { return kept.owner != owner; }))
        m_model.setNotice(accountChangedNotice());
    publishUnsaved();
}

void RecordSaving::keepPending(const QString &owner, const SessionRecord &record,
                               std::optional<QString> failure)
{
    const bool failed = failure.has_value();
    // The version rises on every call: if version 4 is being written when an edit arrives, the
    // entry becomes 5 and the end of the older write does not remove it.
    PendingRecord kept { owner, record, ++m_pendingVersion, false, std::move(failure) };
    const auto found
        = std::find_if(m_pendingRecords.begin(), m_pendingRecords.end(),
                       [&](const PendingRecord &other) { return other.record.id == record.id; });
    if (found != m_pendingRecords.end()) {
        // A write of the older value may still be under way; carrying the flag over keeps a second
        // one from starting until savePending clears it.
        kept.saving = found->saving;
        *found = std::move(kept);
    } else {
        m_pendingRecords.append(std::move(kept));
    }
    publishUnsaved();
    // Only a failed save starts the timer. A record kept because no store was open has no failure
    // and waits for a store operation.
    if (failed)
        retryLater();
}

void RecordSaving::pendingRecordEdited(const SessionRecord &record)
{
    const auto found
        = std::find_if(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                       [&](const PendingRecord &kept) { return kept.record.id == record.id; });
    // Passing the old failure on keeps the edited record counted as failing, so the user is not
    // told a second time.
    if (found != m_pendingRecords.cend())
        keepPending(found->owner, record, found->failure);
}

void RecordSaving::pendingRecordDeleted(QUuid id)
{
    m_pendingRecords.removeIf([&](const PendingRecord &kept) { return kept.record.id == id; });
    // The deleted record may still be the current one; without this it would stay in the unsaved
    // set and count as a loss on quitting.
    if (m_current && m_current->id == id)
        m_unsaved = false;
    publishUnsaved();
}

void RecordSaving::retryPendingSaves()
{
    const std::shared_ptr<SessionStorePort> store = m_model.account().store();
    if (!store)
        return;
    // Each save runs on its own and settles its own entry; nothing here waits for the outcomes.
    for (PendingRecord &kept : takeDuePending(m_model.account().openOwner()))
        savePending(kept.record.id, kept.version, std::move(kept.record), store);
}

QList<RecordSaving::PendingRecord> RecordSaving::takeDuePending(const QString &owner)
{
    // Collected first: a save may end before its call returns.
    QList<PendingRecord> due;
    for (PendingRecord &kept : m_pendingRecords) {
        if (kept.owner != owner || kept.saving)
            continue;
        kept.saving = true;
        due.append(kept);
    }
    return due;
}

QCoro::Task<> RecordSaving::savePending(QUuid id, std::uint64_t version, SessionRecord record,
                                        std::shared_ptr<SessionStorePort> store)
{
    const OwnerGuard<RecordSaving> guard = m_lifetime.guard();
    auto saving = store->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (!guard.alive())
        co_return;
    // Looked up afresh by id, because the list may have changed during the wait: the record may
    // have been edited, deleted or dropped with its account.
    const auto found
        = std::find_if(m_pendingRecords.begin(), m_pendingRecords.end(),
                       [&](const PendingRecord &kept) { return kept.record.id == id; });
    if (found == m_pendingRecords.end())
        co_return;
    found->saving = false;
    if (saved) {
        // A newer value kept meanwhile still waits for its own save.
        if (found->version == version) {
            m_pendingRecords.erase(found);
            if (m_current && m_current->id == id)
                m_unsaved = false;
            // The entry and the flag must be gone before clearSaveFailure runs, since it leaves
            // the error on screen while either still reports a failure.
            publishUnsaved();
            clearSaveFailure();
            co_return;
        }
    } else {
        // The user hears of a record's failed save once.
        if (!std::exchange(found->failure, saved.error()))
            reportSaveFailure(saved.error());
        retryLater();
    }
    publishUnsaved();
}

QCoro::Task<> RecordSaving::retryLater()
{
    // One loop serves all kept records, so further failures join it instead of starting timers of
    // their own.
    if (m_retrying)
        co_return;
    m_retrying = true;
    const OwnerGuard<RecordSaving> guard = m_lifetime.guard();
    Clock &clock = m_clock;
    double wait = firstRetrySeconds;
    for (;;) {
        auto sleeping = clock.sleep(wait);
        co_await std::move(sleeping);
        if (!guard.alive())
            co_return;
        // The loop ends once no kept record has a failure; a later failure starts a new one at the
        // shortest wait.
        if (std::none_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                         [](const PendingRecord &kept) { return kept.failure.has_value(); })) {
            m_retrying = false;
            co_return;
        }
        retryPendingSaves();
        // The waits run 5, 10, 20, 40, 80, 160 and then 300 seconds, where they stay.
        wait = std::min(wait * 2, longestRetrySeconds);
    }
}

QCoro::Task<> RecordSaving::saveBeforeQuit()
{
    const OwnerGuard<RecordSaving> guard = m_lifetime.guard();
    const std::shared_ptr<SessionStorePort> store = m_model.account().store();
    if (!store)
        co_return;
    // Written one after another, each awaited before the next starts. Entries already being saved
    // are not taken again.
    QList<PendingRecord> due = takeDuePending(m_model.account().openOwner());
    for (PendingRecord &kept : due) {
        auto saving = savePending(kept.record.id, kept.version, std::move(kept.record), store);
        co_await std::move(saving);
        if (!guard.alive())
            co_return;
    }
}

std::optional<QString> RecordSaving::quitLoss() const
{
    qsizetype lost = m_pendingRecords.size();
    std::optional<QString> failure;
    for (const PendingRecord &kept : m_pendingRecords) {
        if (kept.failure)
            failure = kept.failure;
    }
    // The running record counts only when it is not kept as well: with two kept records the loss
    // is 2 if it is one of them, otherwise 3.
    const bool runningLost = m_unsaved && m_current
        && std::none_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                        [&](const PendingRecord &kept) { return kept.record.id == m_current->id; });
    if (runningLost) {
        ++lost;
        // A kept record's failure takes precedence over that of the running record.
        failure = failure.value_or(m_runningFailure);
    }
    if (lost == 0)
        return std::nullopt;
    QString text = lost == 1
        ? m_model.t(QStringLiteral("A session could not be saved and will be lost when Tesrano "
                                   "quits."),
                    QStringLiteral("تعذّر حفظ جلسة وستُفقد عند إنهاء Tesrano."))
        : m_model
              .t(QStringLiteral("%1 sessions could not be saved and will be lost when Tesrano "
                                "quits."),
                 QStringLiteral("تعذّر حفظ %1 من الجلسات وستُفقد عند إنهاء Tesrano."))
              .arg(m_model.isRightToLeft() ? QChar(0x2066) + QString::number(lost) + QChar(0x2069)
                                           : QString::number(lost));
    if (failure && !failure->isEmpty())
        text += u' ' + *failure;
    return text;
}

void RecordSaving::publishUnsaved()
{
    QSet<QUuid> unsaved;
    for (const PendingRecord &kept : std::as_const(m_pendingRecords))
        unsaved.insert(kept.record.id);
    if (m_unsaved && m_current)
        unsaved.insert(m_current->id);
    // The set is rebuilt on every call, but the signal goes out only when its content differs.
    if (unsaved == m_unsavedRecords)
        return;
    m_unsavedRecords = std::move(unsaved);
    emit unsavedRecordsChanged();
}

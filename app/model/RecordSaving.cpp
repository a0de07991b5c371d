#include "RecordSaving.h"

#include "AppModel.h"

#include <algorithm>

// The running record: who may change it, and its saves while the session
// goes and when it ends.

RecordSaving::RecordSaving(AppModel &model, Clock &clock)
    : m_model(model), m_clock(clock), m_lifetime(*this)
{
}

RecordSaving::~RecordSaving()
{
    m_lifetime.end();
}

void RecordSaving::setCurrent(std::optional<SessionRecord> value)
{
    // A record belongs to the account that was signed in when it began.
    if (value && (!m_current || m_current->id != value->id)) {
        m_owner = m_model.account().storeOwner();
        m_unsaved = false;
        publishUnsaved();
    }
    m_current = std::move(value);
    emit currentChanged();
}

bool RecordSaving::merge(const TranscriptSegment &segment)
{
    if (!m_current)
        return true;
    if (!m_current->transcript.merge(segment))
        return false;
    emit currentChanged();
    return true;
}

std::shared_ptr<SessionStorePort> RecordSaving::runningStore() const
{
    if (!m_current || m_model.account().openOwner() != m_owner)
        return nullptr;
    return m_model.account().store();
}

std::optional<RecordSaving::Write> RecordSaving::prepareWrite(double elapsed)
{
    // Every write is also a chance for records whose save failed.
    retryPendingSaves();
    std::shared_ptr<SessionStorePort> store = runningStore();
    if (!store)
        return std::nullopt;
    Write write { std::move(store), *m_current };
    write.record.duration = elapsed;
    return write;
}

void RecordSaving::saveRunning(double elapsed, bool listening)
{
    std::optional<Write> write = prepareWrite(elapsed);
    if (!write)
        return;
    // While the session listens, the journal already holds every final, so
    // the rest of the record goes there too: keeping it costs as much in the
    // second hour as in the first. Only a whole record makes up for writes
    // that failed; the start, pauses and the stop save it whole.
    const bool whole = !listening || m_unsaved;
    const QUuid id = write->record.id;
    // The store takes the copy before its first wait, so saves and appends
    // reach it in the order they were asked for.
    settleWhenWritten(id,
                      whole ? write->store->save(std::move(write->record))
                            : write->store->appendDetails(std::move(write->record)),
                      whole);
}

void RecordSaving::appendFinal(const TranscriptSegment &segment, double elapsed)
{
    std::optional<Write> write = prepareWrite(elapsed);
    if (!write)
        return;
    const QUuid id = write->record.id;
    settleWhenWritten(id, write->store->appendSegment(std::move(write->record), segment), false);
}

QCoro::Task<> RecordSaving::settleWhenWritten(QUuid id,
                                              QCoro::Task<std::expected<void, QString>> writing,
                                              bool whole)
{
    const OwnerGuard<RecordSaving> guard = m_lifetime.guard();
    const auto written = co_await std::move(writing);
    if (guard.alive())
        settleSave(id, written, whole);
}

void RecordSaving::settleSave(QUuid id, const std::expected<void, QString> &result, bool whole)
{
    const bool running = m_current && m_current->id == id;
    if (result) {
        // Only a whole record makes up for what earlier writes lost.
        if (running && whole && std::exchange(m_unsaved, false)) {
            publishUnsaved();
            clearSaveFailure();
        }
        return;
    }
    if (!running) {
        m_model.setError(result.error());
        return;
    }
    // The library shows the record at once; the next full save retries it.
    m_runningFailure = result.error();
    keepInLibrary(*m_current);
    if (!std::exchange(m_unsaved, true))
        reportSaveFailure(result.error());
    publishUnsaved();
}

void RecordSaving::reportSaveFailure(const QString &failure)
{
    m_shownSaveFailure = failure;
    m_model.setError(failure);
}

void RecordSaving::clearSaveFailure()
{
    // A text that still holds for another record stays on screen.
    const bool stillFailing = m_unsaved
        || std::any_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                       [](const PendingRecord &kept) { return kept.failure.has_value(); });
    if (stillFailing)
        return;
    if (m_model.error() == m_shownSaveFailure)
        m_model.setError(std::nullopt);
    if (m_model.notice() == notSavedYetNotice()
        || (m_model.notice() == unsavedNotice() && m_pendingRecords.empty()))
        m_model.setNotice(std::nullopt);
}

void RecordSaving::keepInLibrary(const SessionRecord &record)
{
    QList<SessionRecord> records = m_model.records();
    records.removeIf([&](const SessionRecord &other) { return other.id == record.id; });
    records.prepend(record);
    m_model.setRecords(std::move(records));
}

QCoro::Task<RecordSaving::Finished> RecordSaving::finish(double elapsed)
{
    const OwnerGuard<RecordSaving> guard = m_lifetime.guard();
    if (!m_current)
        co_return Finished::failed;
    SessionRecord record = *m_current;
    record.duration = elapsed;
    record.interrupted = false;
    setCurrent(record);
    // The record goes only into the store of the account it was made under;
    // an account change meanwhile deletes that account's data.
    AccountStore &account = m_model.account();
    const QString owner = m_owner;
    const bool accountChanged = account.changingAccount() || owner != account.storeOwner();
    // A store that failed to open is tried again now.
    if (!accountChanged && !account.store())
        account.reopenStore();
    Finished finished = Finished::failed;
    const std::shared_ptr<SessionStorePort> store = account.store();
    if (!accountChanged && store && account.openOwner() == owner) {
        auto saving = store->save(record);
        const auto result = co_await std::move(saving);
        if (!guard.alive())
            co_return Finished::failed;
        settleSave(record.id, result, true);
        if (result)
            finished = Finished::saved;
        else
            keepPending(owner, record, result.error());
    } else {
        // Saved when a store of its account opens; an account change drops
        // it.
        keepPending(owner, record, std::nullopt);
        finished = accountChanged ? Finished::accountChanged
            : account.opening()   ? Finished::pending
                                  : Finished::unsaved;
    }
    keepInLibrary(record);
    co_return finished;
}

void RecordSaving::tellFinished(Finished finished)
{
    switch (finished) {
    case Finished::saved:
        m_model.setNotice(
            m_model.t(QStringLiteral("Transcript saved. You can generate notes from the library."),
                      QStringLiteral("تم حفظ التفريغ. يمكنك إنشاء الملاحظات من المكتبة.")));
        break;
    case Finished::pending:
        m_model.setNotice(m_model.t(
            QStringLiteral("Local storage is not open yet. The transcript will be saved when "
                           "it opens."),
            QStringLiteral("التخزين المحلي غير مفتوح بعد. سيُحفظ التفريغ عند فتحه.")));
        break;
    case Finished::accountChanged:
        m_model.setNotice(accountChangedNotice());
        break;
    case Finished::unsaved:
        m_model.setNotice(unsavedNotice());
        break;
    case Finished::failed:
        if (m_current && m_unsavedRecords.contains(m_current->id))
            m_model.setNotice(notSavedYetNotice());
        break;
    }
}

QCoro::Task<> RecordSaving::saveInterrupted()
{
    const OwnerGuard<RecordSaving> guard = m_lifetime.guard();
    const std::shared_ptr<SessionStorePort> store = runningStore();
    if (!store || m_current->isExample)
        co_return;
    SessionRecord record = *m_current;
    record.interrupted = true;
    auto saving = store->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (!guard.alive() || saved || !m_current)
        co_return;
    // The app quits in a moment: what was not saved is told as a loss.
    m_runningFailure = saved.error();
    m_unsaved = true;
    publishUnsaved();
}

QString RecordSaving::notSavedYetNotice() const
{
    return m_model.t(QStringLiteral("The transcript is not saved yet. It stays in the library and "
                                    "is saved as soon as the store can be written again."),
                     QStringLiteral("لم يُحفظ التفريغ بعد. يبقى في المكتبة ويُحفظ حالما يمكن "
                                    "الكتابة في التخزين مجددًا."));
}

QString RecordSaving::accountChangedNotice() const
{
    return m_model.t(
        QStringLiteral("The account changed before the transcript was saved, so it was not saved."),
        QStringLiteral("تغيّر الحساب قبل حفظ التفريغ، لذلك لم يُحفظ."));
}

QString RecordSaving::unsavedNotice() const
{
    return m_model.t(
        QStringLiteral("Local storage could not be opened, so the transcript was not saved."),
        QStringLiteral("تعذّر فتح التخزين المحلي، لذلك لم يُحفظ."));
}

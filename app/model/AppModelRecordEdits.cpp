#include "AppModel.h"

#include "async/Clock.h"

namespace {

// Long enough to gather a burst of typing into one write, short enough that
// a crash loses little.
constexpr double editPause = 0.4;

} // namespace

void AppModel::editRecord(SessionRecord record)
{
    QList<SessionRecord> records = m_records;
    for (SessionRecord &entry : records) {
        if (entry.id == record.id) {
            entry = record;
            setRecords(std::move(records));
            break;
        }
    }
    if (record.isExample)
        return;
    const QUuid id = record.id;
    const std::uint64_t edit = ++m_edits;
    m_pendingEdits.insert_or_assign(id, std::pair { edit, std::move(record) });
    saveEditAfterPause(m_lifetime.guard(), id, edit);
}

void AppModel::flushRecordEdits()
{
    auto pending = std::exchange(m_pendingEdits, {});
    // The store writes in the order it is given, so these land after every
    // earlier write of the same records.
    for (auto &[id, entry] : pending)
        saveRecordLater(m_lifetime.guard(), std::move(entry.second));
}

QCoro::Task<> AppModel::saveEditAfterPause(OwnerGuard<AppModel> owner, QUuid id, std::uint64_t edit)
{
    std::optional<QCoro::Task<>> pause;
    owner.with([&](AppModel &self) { pause.emplace(self.m_clock.sleep(editPause)); });
    if (!pause)
        co_return;
    co_await std::move(*pause);
    owner.with([&](AppModel &self) {
        const auto found = self.m_pendingEdits.find(id);
        // Flushed already, or a later edit waits for its own pause.
        if (found == self.m_pendingEdits.end() || found->second.first != edit)
            return;
        SessionRecord record = std::move(found->second.second);
        self.m_pendingEdits.erase(found);
        saveRecordLater(owner, std::move(record));
    });
}

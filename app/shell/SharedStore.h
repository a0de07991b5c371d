#pragma once

#include "model/SessionStorePort.h"

#include <memory>

// The port the model holds to the store it opened. The model owns its port
// alone; this one shares the store's adapter with ProductionServices, which
// keeps only a weak reference, so that the composition's tests and benchmarks
// reach the very repository the model writes (ProductionServices::store())
// for as long as the model keeps the store, and no longer.
class SharedStore final : public SessionStorePort {
public:
    explicit SharedStore(std::shared_ptr<SessionStorePort> store) : m_store(std::move(store)) { }

    [[nodiscard]] QCoro::Task<std::expected<void, QString>> save(SessionRecord record) override
    {
        return m_store->save(std::move(record));
    }
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    appendSegment(SessionRecord record, TranscriptSegment segment) override
    {
        return m_store->appendSegment(std::move(record), std::move(segment));
    }
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    appendDetails(SessionRecord record) override
    {
        return m_store->appendDetails(std::move(record));
    }
    [[nodiscard]] QCoro::Task<std::expected<StoredRecords, QString>>
    list(QDateTime now, int retentionDays) override
    {
        return m_store->list(std::move(now), retentionDays);
    }
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> deleteRecord(QUuid id) override
    {
        return m_store->deleteRecord(id);
    }
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    saveProfile(CandidateProfile profile) override
    {
        return m_store->saveProfile(std::move(profile));
    }
    [[nodiscard]] QCoro::Task<std::expected<CandidateProfile, QString>> loadProfile() override
    {
        return m_store->loadProfile();
    }
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> deleteProfile() override
    {
        return m_store->deleteProfile();
    }
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> deleteAll() override
    {
        return m_store->deleteAll();
    }

private:
    std::shared_ptr<SessionStorePort> m_store;
};

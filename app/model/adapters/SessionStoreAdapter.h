/*
 * Holds the repository through a shared pointer and offers each store operation as a coroutine
 * with by-value parameters, so a caller's own objects need not last until the operation ends.
 * Failures come back as plain text.
 */
#pragma once

#include "model/SessionStorePort.h"

#include "store/SessionRepository.h"

#include <memory>

// The model's store port on one open SessionRepository. Saves in flight keep
// the repository alive when the model drops the store meanwhile.
class SessionStoreAdapter final : public SessionStorePort {
public:
    // Takes the repository over by value and moves it into shared storage.
    explicit SessionStoreAdapter(SessionRepository repository)
        : m_repository(std::make_shared<SessionRepository>(std::move(repository)))
    {
    }

    // The reference does not share ownership: it stays valid only while the adapter or a running
    // operation holds the repository.
    SessionRepository &repository() { return *m_repository; }

    [[nodiscard]] QCoro::Task<std::expected<void, QString>> save(SessionRecord record) override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    appendSegment(SessionRecord record, TranscriptSegment segment) override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    appendDetails(SessionRecord record) override;
    [[nodiscard]] QCoro::Task<std::expected<StoredRecords, QString>>
    list(QDateTime now, int retentionDays) override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> deleteRecord(QUuid id) override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    saveProfile(CandidateProfile profile) override;
    [[nodiscard]] QCoro::Task<std::expected<CandidateProfile, QString>> loadProfile() override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> deleteProfile() override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>> deleteAll() override;

private:
    // Each operation copies this pointer, and the last holder frees the repository.
    std::shared_ptr<SessionRepository> m_repository;
};

/*
 * Runs each store operation along the same path: copy the shared repository pointer, start the
 * repository's task, await it, and pass on the result with any error reduced to its description
 * text. After the first statement no method touches the adapter again, which is what lets the
 * adapter go away while an operation is suspended.
 */
#include "SessionStoreAdapter.h"

QCoro::Task<std::expected<void, QString>> SessionStoreAdapter::save(SessionRecord record)
{
    // The copy lives in the coroutine's frame and keeps the repository alive across the await.
    // QCoro starts a task at once, so the copy is made before the caller gets the task back.
    // Reading m_repository after the await instead would need the adapter to be still there.
    const auto repository = m_repository;
    auto saving = repository->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (!saved)
        co_return std::unexpected(saved.error().description);
    // Empty braces build an expected that holds success, not one with an empty error.
    co_return {};
}

QCoro::Task<std::expected<void, QString>>
SessionStoreAdapter::appendSegment(SessionRecord record, TranscriptSegment segment)
{
    const auto repository = m_repository;
    // Both parameters were taken by value, so they belong to this frame and can be moved on
    // without touching the caller's objects.
    auto appending = repository->appendSegment(std::move(record), std::move(segment));
    const auto appended = co_await std::move(appending);
    if (!appended)
        co_return std::unexpected(appended.error().description);
    co_return {};
}

QCoro::Task<std::expected<void, QString>> SessionStoreAdapter::appendDetails(SessionRecord record)
{
    const auto repository = m_repository;
    auto appending = repository->appendDetails(std::move(record));
    const auto appended = co_await std::move(appending);
    if (!appended)
        co_return std::unexpected(appended.error().description);
    co_return {};
}

QCoro::Task<std::expected<StoredRecords, QString>> SessionStoreAdapter::list(QDateTime now,
                                                                             int retentionDays)
{
    const auto repository = m_repository;
    auto listing = repository->list(std::move(now), retentionDays);
    const auto listed = co_await std::move(listing);
    if (!listed)
        co_return std::unexpected(listed.error().description);
    // What was skipped travels inside the successful result and not as an error. The members are
    // copied, since `listed` is const.
    co_return StoredRecords { listed->records, { listed->skipped, listed->skippedEntries } };
}

QCoro::Task<std::expected<void, QString>> SessionStoreAdapter::deleteRecord(QUuid id)
{
    const auto repository = m_repository;
    auto deleting = repository->deleteRecord(id);
    const auto deleted = co_await std::move(deleting);
    if (!deleted)
        co_return std::unexpected(deleted.error().description);
    co_return {};
}

QCoro::Task<std::expected<void, QString>> SessionStoreAdapter::saveProfile(CandidateProfile profile)
{
    const auto repository = m_repository;
    auto saving = repository->saveProfile(std::move(profile));
    const auto saved = co_await std::move(saving);
    if (!saved)
        co_return std::unexpected(saved.error().description);
    co_return {};
}

QCoro::Task<std::expected<CandidateProfile, QString>> SessionStoreAdapter::loadProfile()
{
    const auto repository = m_repository;
    auto loading = repository->loadProfile();
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return std::unexpected(loaded.error().description);
    // Copies the profile out, because `loaded` is const.
    co_return *loaded;
}

QCoro::Task<std::expected<void, QString>> SessionStoreAdapter::deleteProfile()
{
    const auto repository = m_repository;
    auto deleting = repository->deleteProfile();
    const auto deleted = co_await std::move(deleting);
    if (!deleted)
        co_return std::unexpected(deleted.error().description);
    co_return {};
}

QCoro::Task<std::expected<void, QString>> SessionStoreAdapter::deleteAll()
{
    const auto repository = m_repository;
    auto deleting = repository->deleteAll();
    const auto deleted = co_await std::move(deleting);
    if (!deleted)
        co_return std::unexpected(deleted.error().description);
    co_return {};
}

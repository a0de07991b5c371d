/*
 * Turns each store operation into a job on one worker thread and hands the result back through a
 * coroutine. Opening settles the content key first, from the keyring or freshly made, then has the
 * folder created, and only then builds the store that the later jobs share. Those jobs hold the
 * store by shared pointer and their arguments by value, so they don't depend on the repository
 * object staying in place. Failures come back as StoreError values, with keyring errors translated
 * here.
 */
#include "store/SessionRepository.h"

#include "async/SerialWorker.h"
#include "store/ContentKey.h"
#include "store/OwnerHash.h"
#include "store/SealedStore.h"
#include "store/StoreFolder.h"

#include <QStandardPaths>
#include <qcoro/qcorofuture.h>

#include <utility>

namespace {

// Folds every keyring error into the one keychain kind; what tells them apart is the keyring's own
// text after the prefix.
[[nodiscard]] StoreError keychainFailure(const KeychainError &error)
{
    return { StoreErrorKind::keychain,
             QStringLiteral("The keyring could not be used: ") + error.description() };
}

// Kept apart from keychainFailure because here the keyring did answer, but had no entry although
// sealed files exist.
[[nodiscard]] StoreError missingKeyFailure()
{
    return { StoreErrorKind::missingKey,
             QStringLiteral("The key that opens this account's saved sessions is missing from "
                            "the keyring. The saved files are kept, but they cannot be opened "
                            "without it.") };
}

} // namespace

QString SessionRepository::defaultRoot()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Passed on empty so that open can refuse it; with the suffix added it would become a path
    // directly under the file system root.
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/Tesrano");
}

QCoro::Task<std::expected<SessionRepository, StoreError>>
SessionRepository::open(QString owner, Keychain keychain, QString root)
{
    if (root.isEmpty()) {
        co_return std::unexpected(StoreError {
            StoreErrorKind::fileSystem, QStringLiteral("There is no folder for app data.") });
    }
    const QString account = contentKeyAccount(owner);
    const QString directory = root + u'/' + ownerHash(owner);
    auto worker
        = std::make_unique<SerialWorker>("com.tesrano.store", SerialWorker::Shutdown::drain);

    auto reading = keychain.read(account);
    const auto stored = co_await reading;
    // A failed read ends here, while a read that worked but found no entry leaves the inner
    // optional empty and goes on to the branch that may make a key.
    if (!stored)
        co_return std::unexpected(keychainFailure(stored.error()));
    std::optional<ContentKey> key;
    if (*stored) {
        auto found = ContentKey::fromBytes((*stored)->bytes);
        // Bytes that don't form a key are reported and left in the keyring, not replaced by a
        // fresh key.
        if (!found)
            co_return std::unexpected(found.error());
        key = std::move(*found);
    } else {
        // A new key would leave every file already sealed unreadable for
        // good, so one is made only for an owner who has none.
        const auto inspecting
            = worker->run([directory] { return SealedStore::holdsSealedFiles(directory); });
        const auto sealed = co_await inspecting;
        if (!sealed)
            co_return std::unexpected(sealed.error());
        if (*sealed)
            co_return std::unexpected(missingKeyFailure());
        auto fresh = ContentKey::generate();
        if (!fresh)
            co_return std::unexpected(fresh.error());
        // The key reaches the keyring before anything is sealed with it. If this write fails, open
        // fails too, so no file can end up sealed under a key that was never kept.
        auto writing = keychain.write(fresh->bytes(), account);
        const auto written = co_await writing;
        if (!written)
            co_return std::unexpected(keychainFailure(written.error()));
        key = std::move(*fresh);
    }

    // Runs for a stored key as well, since its folder may be gone. If this fails after a fresh key
    // was written, the next open finds that key and reuses it.
    const auto creating = worker->run([directory] { return StoreFolder::create(directory); });
    const auto created = co_await creating;
    if (!created)
        co_return std::unexpected(created.error());

    // The owner is copied here because the next statement moves it into the repository.
    auto store = std::make_shared<SealedStore>(owner, directory, std::move(*key));
    co_return SessionRepository(std::move(owner), directory, std::move(keychain), std::move(worker),
                                std::move(store));
}

SessionRepository::SessionRepository(QString owner, QString directory, Keychain keychain,
                                     std::unique_ptr<SerialWorker> worker,
                                     std::shared_ptr<SealedStore> store)
    : m_owner(std::move(owner)), m_directory(std::move(directory)), m_keychain(std::move(keychain)),
      m_worker(std::move(worker)), m_store(std::move(store))
{
}

// Defaulted here and not in the header, where SerialWorker is only declared: destroying the
// unique_ptr needs the complete type. The store member goes before the worker, but queued jobs
// hold their own references to it, so they can still finish.
SessionRepository::~SessionRepository() = default;
SessionRepository::SessionRepository(SessionRepository &&) noexcept = default;
SessionRepository &SessionRepository::operator=(SessionRepository &&) noexcept = default;

// Each call hands its job to the worker before its first suspension, so jobs
// queue in the order of the calls, and touches no member after it. Awaited
// values are named first: g++ 12 mishandles temporaries (a lambda above all)
// inside a co_await expression.

QCoro::Task<std::expected<void, StoreError>> SessionRepository::save(SessionRecord record)
{
    const auto saving = m_worker->run([store = m_store, record] { return store->save(record); });
    co_return co_await saving;
}

QCoro::Task<std::expected<void, StoreError>>
SessionRepository::appendSegment(SessionRecord record, TranscriptSegment segment)
{
    // Dropped here, so the caller's transcript is never shared with the
    // worker and its next merge copies nothing.
    record.transcript = Transcript();
    const auto appending = m_worker->run(
        [store = m_store, record, segment] { return store->appendSegment(record, segment); });
    co_return co_await appending;
}

QCoro::Task<std::expected<void, StoreError>> SessionRepository::appendDetails(SessionRecord record)
{
    // Cleared before the lambda copies the record, for the same reason as in appendSegment.
    record.transcript = Transcript();
    const auto appending
        = m_worker->run([store = m_store, record] { return store->appendDetails(record); });
    co_return co_await appending;
}

QCoro::Task<std::expected<SessionListing, StoreError>> SessionRepository::list(QDateTime now,
                                                                               int retentionDays)
{
    // The job carries the caller's time, so waiting behind other jobs doesn't shift the moment
    // handed to the store.
    const auto listing = m_worker->run(
        [store = m_store, now, retentionDays] { return store->list(now, retentionDays); });
    co_return co_await listing;
}

QCoro::Task<std::expected<void, StoreError>> SessionRepository::deleteRecord(QUuid id)
{
    // Queued behind saves requested earlier, so none of those can run after the deletion and write
    // the record again.
    const auto deleting = m_worker->run([store = m_store, id] { return store->deleteRecord(id); });
    co_return co_await deleting;
}

QCoro::Task<std::expected<void, StoreError>>
SessionRepository::saveProfile(CandidateProfile profile)
{
    const auto saving
        = m_worker->run([store = m_store, profile] { return store->saveProfile(profile); });
    co_return co_await saving;
}

QCoro::Task<std::expected<CandidateProfile, StoreError>> SessionRepository::loadProfile()
{
    // Reads queue like writes, so a load requested after a save runs once that save has finished.
    const auto loading = m_worker->run([store = m_store] { return store->loadProfile(); });
    co_return co_await loading;
}

QCoro::Task<std::expected<void, StoreError>> SessionRepository::deleteProfile()
{
    const auto deleting = m_worker->run([store = m_store] { return store->deleteProfile(); });
    co_return co_await deleting;
}

// The folder goes first: if removing it fails, the key stays and what is left can still be opened.
// In the reverse order a failure could leave sealed files without a key, which open refuses. If
// only the key's removal fails, the next open reuses that key.
QCoro::Task<std::expected<void, StoreError>> SessionRepository::deleteAll()
{
    // Both are copied before the first suspension, as the repository may have been moved or
    // destroyed by the time the folder is gone.
    const Keychain keychain = m_keychain;
    const QString account = contentKeyAccount(m_owner);
    const auto removing = m_worker->run([store = m_store] { return store->deleteFolder(); });
    const auto removed = co_await removing;
    if (!removed)
        co_return std::unexpected(removed.error());
    auto forgetting = keychain.remove(account);
    const auto forgotten = co_await forgetting;
    if (!forgotten)
        co_return std::unexpected(keychainFailure(forgotten.error()));
    co_return {};
}

#include "store/Keychain.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Jobs are deleted later rather than in place: the coroutine resumes inside the
// job's own finished signal.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

template<typename Job>
std::unique_ptr<Job, DeleteLater> makeJob(const QString &service, const QString &account)
{
    std::unique_ptr<Job, DeleteLater> job(new Job(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

template<typename Job>
QCoro::Task<> run(Job *job)
{
    auto finished = qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

KeychainError errorOf(const QKeychain::Job &job)
{
    return KeychainError { static_cast<int>(job.error()), job.errorString() };
}

} // namespace

QString Keychain::defaultService()
{
    return QStringLiteral("com.tesrano.desktop");
}

Keychain::Keychain(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::expected<std::optional<KeychainValue>, KeychainError>> Keychain::read(QString account) const
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, account);
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return std::optional(KeychainValue { job->binaryData() });
    case QKeychain::EntryNotFound:
        co_return std::optional<KeychainValue>();
    default:
        co_return std::unexpected(errorOf(*job));
    }
}

QCoro::Task<std::expected<void, KeychainError>> Keychain::write(QByteArray data, QString account) const
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, account);
    job->setBinaryData(data);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        co_return std::unexpected(errorOf(*job));
    co_return {};
}

QCoro::Task<std::expected<void, KeychainError>> Keychain::remove(QString account) const
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, account);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return std::unexpected(errorOf(*job));
    co_return {};
}

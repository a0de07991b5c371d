#include "store/Keychain.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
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

template<typename Job> QCoro::Task<> run(Job *job)
{
    auto finished = qCoro(static_cast<QKeychain::Job *>(job), &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

[[nodiscard]] KeychainError errorOf(const QKeychain::Job &job)
{
    return KeychainError { static_cast<int>(job.error()), job.errorString() };
}

// The Secret Service library answers reliably only on the thread that first
// used it, so every job runs on the main thread; a caller on a worker thread
// hops there and back, and needs the main thread's event loop running.
QThread *mainThread()
{
    return QCoreApplication::instance()->thread();
}

// Resumes the awaiting coroutine on `thread` through that thread's event loop.
// Nothing of the coroutine is touched after the resumption is posted, so the
// other thread may run and finish it at once.
struct ResumeOn {
    QThread *thread;

    bool await_ready() const noexcept { return QThread::currentThread() == thread; }
    void await_suspend(std::coroutine_handle<> awaiter) const
    {
        QMetaObject::invokeMethod(
            QAbstractEventDispatcher::instance(thread), [awaiter] { awaiter.resume(); },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

[[nodiscard]] QCoro::Task<std::expected<std::optional<KeychainValue>, KeychainError>>
readOnMain(QString service, QString account)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service, account);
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

[[nodiscard]] QCoro::Task<std::expected<void, KeychainError>>
writeOnMain(QString service, QByteArray data, QString account)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setBinaryData(data);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        co_return std::unexpected(errorOf(*job));
    co_return {};
}

[[nodiscard]] QCoro::Task<std::expected<void, KeychainError>> removeOnMain(QString service,
                                                                           QString account)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        co_return std::unexpected(errorOf(*job));
    co_return {};
}

} // namespace

QString Keychain::defaultService()
{
    return QStringLiteral("com.tesrano.desktop");
}

Keychain::Keychain(QString service) : m_service(std::move(service)) { }

QCoro::Task<std::expected<std::optional<KeychainValue>, KeychainError>>
Keychain::read(QString account) const
{
    QThread *caller = QThread::currentThread();
    const QString service = m_service;
    co_await ResumeOn { mainThread() };
    auto result = co_await readOnMain(service, account);
    co_await ResumeOn { caller };
    co_return result;
}

QCoro::Task<std::expected<void, KeychainError>> Keychain::write(QByteArray data,
                                                                QString account) const
{
    QThread *caller = QThread::currentThread();
    const QString service = m_service;
    co_await ResumeOn { mainThread() };
    auto result = co_await writeOnMain(service, data, account);
    co_await ResumeOn { caller };
    co_return result;
}

QCoro::Task<std::expected<void, KeychainError>> Keychain::remove(QString account) const
{
    QThread *caller = QThread::currentThread();
    const QString service = m_service;
    co_await ResumeOn { mainThread() };
    auto result = co_await removeOnMain(service, account);
    co_await ResumeOn { caller };
    co_return result;
}

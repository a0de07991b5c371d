#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>

// One thread of its own that runs the store's file work one job at a time, in
// the order the jobs were handed in, so a later save never loses to an
// earlier one. Results come back as futures, which the main thread awaits.
class StoreWorker {
public:
    StoreWorker();
    // Runs every job already handed in, then stops the thread.
    ~StoreWorker();

    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

    template<typename Job> QFuture<std::invoke_result_t<Job &>> run(Job job)
    {
        using Result = std::invoke_result_t<Job &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)]() mutable {
            promise->addResult(job());
            promise->finish();
        });
        return future;
    }

private:
    void post(std::function<void()> job);

    QThread m_thread;
    // Lives on the thread; jobs are queued calls into it, which the thread's
    // event loop delivers in the order they were posted.
    std::unique_ptr<QObject> m_context;
};

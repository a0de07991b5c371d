#pragma once

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

// One thread of its own that runs the work handed to it one item at a time,
// in the order it was handed in. What becomes of work still waiting when the
// worker is destroyed is its user's choice; the item running then is always
// finished first.
class SerialWorker {
public:
    enum class Shutdown {
        // Every item handed in runs before the worker goes: nothing a caller
        // was promised is lost.
        drain,
        // Items still waiting are dropped: late work is worth nothing to its
        // user once the worker goes.
        drop,
    };

    // `name` names the thread (its first 15 bytes, as the system allows).
    SerialWorker(std::string name, Shutdown shutdown);
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void post(std::function<void()> work);

    // Runs `job` on the worker; its result arrives through the future, which
    // a coroutine awaits on its own thread. The future of a job that is
    // dropped ends cancelled, without a result.
    template<typename Job> QFuture<std::invoke_result_t<Job &>> run(Job job)
    {
        using Result = std::invoke_result_t<Job &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        post([promise, job = std::move(job)]() mutable {
            if constexpr (std::is_void_v<Result>)
                job();
            else
                promise->addResult(job());
            promise->finish();
        });
        return future;
    }

private:
    void loop(const std::string &name);

    const Shutdown m_shutdown;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_work;
    bool m_closing = false;
    std::thread m_thread;
};

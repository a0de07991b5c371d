/*
 * Pins how StoreWorker schedules its jobs: one at a time in order, on a thread other than the
 * caller's, and all of them done before the destructor returns. The tests hand lambdas to run and
 * follow them through the futures it gives back, either by blocking on the result or by awaiting
 * it in a coroutine.
 */
#include "store/StoreWorker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

TEST(StoreWorker, runsJobsOneAtATimeInTheOrderHandedIn)
{
    StoreWorker worker;
    std::vector<int> order;
    std::mutex guard;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    QList<QFuture<int>> futures;
    for (int job = 0; job < 200; ++job) {
        // The locals taken by reference are destroyed before the worker, so the loop over the
        // results must wait for all 200 jobs first.
        futures.append(worker.run([&, job] {
            // fetch_add gives the value before the addition: anything but 0 means another job is
            // between the two counter updates.
            if (running.fetch_add(1) != 0)
                overlapped = true;
            {
                const std::lock_guard lock(guard);
                order.push_back(job);
            }
            running.fetch_sub(1);
            return job * 2;
        }));
    }
    for (int job = 0; job < 200; ++job)
        EXPECT_EQ(futures[job].result(), job * 2);
    EXPECT_FALSE(overlapped);
    std::vector<int> expected(200);
    for (int job = 0; job < 200; ++job)
        expected[job] = job;
    EXPECT_EQ(order, expected);
}

// Where the job ran and where the awaiting coroutine went on afterwards.
QCoro::Task<std::pair<const QThread *, const QThread *>> threadsOf(StoreWorker *worker)
{
    const auto running = worker->run([] { return QThread::currentThread(); });
    const QThread *ranOn = co_await running;
    co_return std::pair { ranOn, QThread::currentThread() };
}

TEST(StoreWorker, doesItsWorkOffTheMainThreadAndResumesAwaitersOnIt)
{
    StoreWorker worker;
    const QThread *main = QThread::currentThread();
    // waitFor runs an event loop on this thread, which lets the coroutine resume here.
    const auto [ranOn, resumedOn] = QCoro::waitFor(threadsOf(&worker));
    EXPECT_NE(ranOn, main);
    EXPECT_EQ(resumedOn, main);
}

TEST(StoreWorker, finishesEveryQueuedJobBeforeItGoes)
{
    auto finished = std::make_shared<std::atomic<int>>(0);
    QList<QFuture<bool>> futures;
    {
        StoreWorker worker;
        for (int job = 0; job < 50; ++job) {
            futures.append(worker.run([finished] {
                // Fifty jobs of at least 200 microseconds take 10 ms or more, so many are normally
                // still queued when the worker is destroyed.
                QThread::usleep(200);
                finished->fetch_add(1);
                return true;
            }));
        }
    }
    EXPECT_EQ(finished->load(), 50);
    // isFinished comes first because result would block on an unfinished future.
    for (const auto &future : futures)
        EXPECT_TRUE(future.isFinished() && future.result());
}

} // namespace

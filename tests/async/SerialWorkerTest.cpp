/*
 * Exercises a worker that runs jobs one after another on another thread, fed through run(), which
 * returns a QFuture, and post(), which returns nothing here. Jobs report back through their
 * futures or through atomics and containers shared with the test. The shutdown scenario ends the
 * worker by leaving an inner scope and looks at the shared state afterwards. It runs once per row
 * of a table, for drain and for drop.
 */
#include "async/SerialWorker.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <QThread>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Shutdown = SerialWorker::Shutdown;

TEST(SerialWorker, runsJobsOneAtATimeInTheOrderHandedIn)
{
    SerialWorker worker("test.order", Shutdown::drain);
    std::vector<int> order;
    std::mutex guard;
    std::atomic<int> running = 0;
    std::atomic<bool> overlapped = false;
    QList<QFuture<int>> futures;
    for (int job = 0; job < 200; ++job) {
        futures.append(worker.run([&, job] {
            // fetch_add returns the value before the addition, so anything but 0 means another job
            // is between this line and its fetch_sub.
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
QCoro::Task<std::pair<const QThread *, const QThread *>> threadsOf(SerialWorker *worker)
{
    const auto running = worker->run([] { return QThread::currentThread(); });
    const QThread *ranOn = co_await running;
    co_return std::pair { ranOn, QThread::currentThread() };
}

TEST(SerialWorker, doesItsWorkOffTheCallersThreadAndResumesAwaitersOnIt)
{
    SerialWorker worker("test.threads", Shutdown::drain);
    const QThread *main = QThread::currentThread();
    // waitFor runs an event loop on this thread, which the coroutine needs in order to be resumed
    // here.
    const auto [ranOn, resumedOn] = QCoro::waitFor(threadsOf(&worker));
    EXPECT_NE(ranOn, main);
    EXPECT_EQ(resumedOn, main);
}

struct ShutdownCase {
    const char *name;
    Shutdown shutdown;
    int waitingJobsThatRun;
    bool futuresCancelled;
};

class SerialWorkerShutdown : public testing::TestWithParam<ShutdownCase> { };

// One job is running when the worker goes and ten more wait behind it.
TEST_P(SerialWorkerShutdown, finishesTheRunningJobAndKeepsOrDropsTheWaitingOnes)
{
    const ShutdownCase &row = GetParam();
    // The jobs share ownership of the flag and the counter, so neither depends on how long the
    // test's own variables live.
    auto runningFinished = std::make_shared<std::atomic<bool>>(false);
    auto waitingRan = std::make_shared<std::atomic<int>>(0);
    std::latch started(1);
    QList<QFuture<void>> waiting;
    {
        SerialWorker worker("test.shutdown", row.shutdown);
        worker.post([&started, runningFinished] {
            started.count_down();
            // Long enough for the worker to be told to go while this runs.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            *runningFinished = true;
        });
        for (int job = 0; job < 10; ++job)
            waiting.append(worker.run([waitingRan] { ++*waitingRan; }));
        // Without this wait the worker could be destroyed before the first job began, and that job
        // would then be one of the waiting ones.
        started.wait();
    }
    EXPECT_TRUE(*runningFinished);
    EXPECT_EQ(*waitingRan, row.waitingJobsThatRun);
    for (const auto &future : waiting) {
        // A dropped job's future has to finish too, or whoever waits for it would hang.
        EXPECT_TRUE(future.isFinished());
        EXPECT_EQ(future.isCanceled(), row.futuresCancelled);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Policies, SerialWorkerShutdown,
    testing::Values(ShutdownCase { "drainRunsEveryJobHandedIn", Shutdown::drain, 10, false },
                    ShutdownCase { "dropCancelsTheWaitingJobs", Shutdown::drop, 0, true }),
    CaseName());

} // namespace

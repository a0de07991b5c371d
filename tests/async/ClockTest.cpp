/*
 * Checks two clocks that coroutines sleep on: a virtual one, whose time moves only through advance
 * and suspend, and the system one, which reads real time. The helper coroutines run up to their
 * first sleep when called and write to a log after waking, so the log shows the order of
 * resumption. Uptime leaves out suspended time, continuous time includes it, and sleeps follow the
 * continuous one.
 */
#include "async/SystemClock.h"
#include "async/VirtualClock.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

namespace {

// Holds the clock and the log by reference, so both must outlive the sleep; the tests declare them
// before the tasks.
QCoro::Task<> sleepThenRecord(Clock &clock, double seconds, std::vector<int> &log, int tag)
{
    co_await clock.sleep(seconds);
    log.push_back(tag);
}

QCoro::Task<> sleepTwice(Clock &clock, std::vector<double> &wakes)
{
    co_await clock.sleep(2);
    wakes.push_back(clock.continuousTime());
    co_await clock.sleep(2);
    wakes.push_back(clock.continuousTime());
}

} // namespace

TEST(VirtualClock, resumesDueSleepersInDueOrderThenStartOrder)
{
    VirtualClock clock;
    std::vector<int> log;
    auto a = sleepThenRecord(clock, 3, log, 1);
    auto b = sleepThenRecord(clock, 1, log, 2);
    auto c = sleepThenRecord(clock, 3, log, 3);
    auto d = sleepThenRecord(clock, 10, log, 4);

    clock.advance(0.5);
    EXPECT_TRUE(log.empty());
    // Brings the time to exactly 3. The sleeper due at 1 goes first, then the two due at 3 in the
    // order they started.
    clock.advance(2.5);
    EXPECT_EQ(log, (std::vector<int> { 2, 1, 3 })) << "a sleeper due exactly now resumes";
    EXPECT_EQ(clock.pendingSleepers(), 1u);
    clock.advance(100);
    EXPECT_EQ(log, (std::vector<int> { 2, 1, 3, 4 }));
}

TEST(VirtualClock, sleepsStartedByAWokenSleeperRunInTheSameAdvance)
{
    VirtualClock clock(0);
    std::vector<double> wakes;
    auto task = sleepTwice(clock, wakes);
    // The first sleep ends at 2 and the next runs from there to 4. Had the clock jumped straight
    // to 5, the second would not be due until 7.
    clock.advance(5);
    EXPECT_EQ(wakes, (std::vector<double> { 2, 4 })) << "each sleeper sees the time it was due";
    EXPECT_EQ(clock.continuousTime(), 5);
}

TEST(VirtualClock, suspendMovesOnlyTheContinuousClock)
{
    VirtualClock clock(100);
    std::vector<int> log;
    auto task = sleepThenRecord(clock, 30, log, 1);
    // The sleeper is due at 130 and the continuous clock goes from 100 to 160, so it wakes
    // although uptime has not moved.
    clock.suspend(60);
    EXPECT_EQ(log, std::vector<int> { 1 }) << "waits count suspended time";
    EXPECT_EQ(clock.uptime(), 100);
    EXPECT_EQ(clock.continuousTime(), 160);
    clock.advance(5);
    EXPECT_EQ(clock.uptime(), 105);
}

TEST(VirtualClock, zeroOrNegativeSleepDoesNotSuspend)
{
    VirtualClock clock;
    std::vector<int> log;
    auto zero = sleepThenRecord(clock, 0, log, 1);
    auto negative = sleepThenRecord(clock, -4, log, 2);
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(clock.pendingSleepers(), 0u);
}

TEST(SystemClock, readsTheMonotonicAndBootClocks)
{
    SystemClock clock;
    timespec monotonic {};
    clock_gettime(CLOCK_MONOTONIC, &monotonic);
    // tv_sec leaves out the fraction of a second, hence the tolerance of a whole one.
    EXPECT_NEAR(clock.uptime(), double(monotonic.tv_sec), 1.0);
    // The clocks are read at slightly different moments, so a millisecond of slack covers a
    // machine that has never been suspended.
    EXPECT_GE(clock.continuousTime() + 1e-3, clock.uptime());
}

TEST(SystemClock, sleepWaitsAtLeastItsTime)
{
    SystemClock clock;
    QElapsedTimer elapsed;
    elapsed.start();
    const double before = clock.continuousTime();
    QCoro::waitFor(clock.sleep(0.05));
    EXPECT_GE(clock.continuousTime() - before, 0.05);
    // elapsed() counts whole milliseconds, so a wait of 50 may read as 49.
    EXPECT_GE(elapsed.elapsed(), 49);
}

TEST(SystemClock, endWaitsEndsPendingAndLaterWaitsAtOnce)
{
    SystemClock clock;
    std::vector<int> log;
    auto first = sleepThenRecord(clock, 3600, log, 1);
    auto second = sleepThenRecord(clock, 7200, log, 2);
    EXPECT_TRUE(log.empty());

    clock.endWaits();
    // The sleeper started last, which is also the one due last, is resumed first.
    EXPECT_EQ(log, (std::vector<int> { 2, 1 }));
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());

    // A coroutine that waits again on its way out is not held either.
    auto later = sleepThenRecord(clock, 3600, log, 3);
    EXPECT_TRUE(later.isReady());
    EXPECT_EQ(log.back(), 3);
}

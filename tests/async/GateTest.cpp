/*
 * Checks when coroutines waiting on a gate resume. Opening releases the current waiters and lets
 * later waits pass without suspending, while a pulse wakes just those waiting at that moment and
 * leaves the gate closed. The parameterised tests hold both kinds of resumption to the same
 * results: immediate, inside the open or pulse call, and queued, once the Qt event loop runs.
 */
#include "async/Gate.h"

#include "CaseName.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace {

using Resumption = Gate::Resumption;

QCoro::Task<> waitThenRecord(Gate &gate, std::vector<int> &log, int tag)
{
    co_await gate.wait();
    log.push_back(tag);
}

// Waits on every pulse until the gate opens, recording each wake-up.
QCoro::Task<> watch(Gate &gate, std::vector<int> &log, int tag)
{
    // The gate is tested again after each wake-up, so opening it gives one last entry and then
    // ends the loop.
    while (!gate.isOpen()) {
        co_await gate.wait();
        log.push_back(tag);
    }
}

// Ends the gate it waited on as soon as it resumes.
QCoro::Task<> waitThenEnd(std::unique_ptr<Gate> *held, std::vector<int> &log)
{
    // Takes a pointer to the owner so that it can destroy the gate while open() is still resuming
    // waiters.
    co_await (*held)->wait();
    held->reset();
    log.push_back(1);
}

struct ResumptionCase {
    const char *name;
    Resumption resumption;
};

class GateResumption : public testing::TestWithParam<ResumptionCase> {
protected:
    // Lets queued resumptions run; immediate ones have run already.
    void settle()
    {
        if (GetParam().resumption == Resumption::queued)
            QCoreApplication::processEvents();
    }
};

TEST_P(GateResumption, openResumesWaitersInOrderAndLetsLaterWaitsPass)
{
    Gate gate(GetParam().resumption);
    std::vector<int> log;
    auto first = waitThenRecord(gate, log, 1);
    auto second = waitThenRecord(gate, log, 2);
    EXPECT_TRUE(log.empty());

    gate.open();
    settle();
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));
    auto late = waitThenRecord(gate, log, 3);
    EXPECT_EQ(log, (std::vector<int> { 1, 2, 3 })) << "a wait on an open gate does not suspend";
}

TEST_P(GateResumption, pulseWakesOnlyTheCurrentWaitersOnceAndIsNotKept)
{
    Gate gate(GetParam().resumption);
    std::vector<int> log;
    gate.pulse();
    auto watcher = watch(gate, log, 1);
    EXPECT_TRUE(log.empty()) << "a pulse with nobody waiting is lost";

    gate.pulse();
    settle();
    // The watcher waits again as soon as it wakes; if the pulse also served waits begun during it,
    // this would never end.
    EXPECT_EQ(log, std::vector<int> { 1 }) << "a waiter that waits again is not woken twice";
    EXPECT_FALSE(gate.isOpen());

    gate.pulse();
    settle();
    gate.open();
    settle();
    // One entry for each of the two pulses and one for the opening.
    EXPECT_EQ(log, (std::vector<int> { 1, 1, 1 }));
    EXPECT_TRUE(watcher.isReady());
}

INSTANTIATE_TEST_SUITE_P(Gate, GateResumption,
                         testing::Values(ResumptionCase { "immediate", Resumption::immediate },
                                         ResumptionCase { "queued", Resumption::queued }),
                         CaseName());

TEST(Gate, queuedWaitersResumeOnlyAfterTheCallerHasFinishedItsStep)
{
    Gate gate(Resumption::queued);
    std::vector<int> log;
    auto waiter = waitThenRecord(gate, log, 1);
    gate.open();
    // Logged after open() but before the event loop runs, so 0 comes first only if the waiter was
    // really put off.
    log.push_back(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<int> { 0, 1 }));
}

TEST(Gate, anImmediateWaiterMayEndTheGatesOwner)
{
    auto gate = std::make_unique<Gate>(Resumption::immediate);
    std::vector<int> log;
    auto owner = waitThenEnd(&gate, log);
    // Still waiting when the first waiter destroys the gate, and must be resumed all the same.
    auto other = waitThenRecord(*gate, log, 2);
    gate->open();
    EXPECT_EQ(log, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(gate, nullptr);
}

} // namespace

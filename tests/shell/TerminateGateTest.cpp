// The terminate rule on the virtual clock: a quit with no session is
// answered at once; a running session is stopped once and the quit waits
// for it, but never longer than the bound, after which the record is saved
// as interrupted. Records whose saves failed get one more try before the
// answer, within the save bound.

#include "shell/TerminateGate.h"

#include "async/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

// The fixture plays the session that the gate asks about, stops and saves: plain flags decide what
// the callbacks answer, and counters record how often they ran. A test sets the flags, makes a
// request, moves the virtual clock and reads the answers gathered in outcomes. Stopping only
// counts, so a test must clear active itself to let a session end. A hanging save waits on the
// same clock, and therefore has to be released and given time before the fixture goes away.
class TerminateGateTest : public ::testing::Test {
protected:
    // The callbacks are matched by position: is it active, stop, save, are there unsaved records,
    // save those. They hold a pointer to the fixture, so a gate must not outlive it; the tests
    // keep theirs as locals.
    TerminateGate::Session session()
    {
        return TerminateGate::Session {
            [this] { return active; },        [this] { ++stops; },
            [this] { return save(); },        [this] { return unsaved; },
            [this] { return saveUnsaved(); },
        };
    }

    // The records waiting for the store are saved unless the store still
    // fails.
    QCoro::Task<> saveUnsaved()
    {
        // Counted before the wait, so an attempt that hangs still shows up as made.
        ++unsavedSaves;
        while (saveHangs)
            co_await clock.sleep(1);
        // Success clears the flag and failure leaves it set, which lets a test tell the two apart
        // afterwards.
        unsaved = unsavedSaveFails;
    }

    QCoro::Task<> save()
    {
        ++saves;
        // Looks at the flag again after each virtual second, so clearing saveHangs has no effect
        // until the clock moves.
        while (saveHangs)
            co_await clock.sleep(1);
    }

    std::function<void(TerminateOutcome)> record()
    {
        return [this](TerminateOutcome value) { outcomes.push_back(value); };
    }

    // Moves the clock in poll-sized steps, as the running app would.
    void runFor(double seconds)
    {
        // Rounds up to whole poll steps and may overshoot by less than one. The checks 0.2 seconds
        // before a bound therefore rely on a step being no longer than that.
        for (double passed = 0; passed < seconds; passed += TerminateGate::pollSeconds)
            clock.advance(TerminateGate::pollSeconds);
    }

    VirtualClock clock;
    bool active = false;
    bool saveHangs = false;
    int stops = 0;
    int saves = 0;
    bool unsaved = false;
    bool unsavedSaveFails = false;
    int unsavedSaves = 0;
    std::vector<TerminateOutcome> outcomes;
};

} // namespace

TEST_F(TerminateGateTest, quitWithoutSessionIsAnsweredAtOnceWithoutStopping)
{
    TerminateGate gate(clock, session());
    EXPECT_TRUE(gate.request(record()));
    EXPECT_EQ(outcomes, std::vector { TerminateOutcome::now });
    EXPECT_EQ(stops, 0);
}

TEST_F(TerminateGateTest, runningSessionIsStoppedOnceAndTheQuitWaitsUntilItIsInactive)
{
    active = true;
    TerminateGate gate(clock, session());
    EXPECT_TRUE(gate.request(record()));
    // The stop is issued during the request itself, before the clock has moved.
    EXPECT_EQ(stops, 1);
    runFor(3);
    EXPECT_TRUE(outcomes.empty()) << "stopping and finalizing still count as active";

    // Every other way of quitting meanwhile changes nothing.
    EXPECT_FALSE(gate.request(record()));
    EXPECT_EQ(stops, 1);

    active = false;
    runFor(TerminateGate::pollSeconds);
    // Both requests would append to the same list, so a single entry also shows that the refused
    // request's callback was never called.
    EXPECT_EQ(outcomes, std::vector { TerminateOutcome::stopped });
    // A stop that ends in time must not go through the save that marks an interruption.
    EXPECT_EQ(saves, 0);
}

TEST_F(TerminateGateTest, stopThatNeverEndsSavesTheRecordAsInterruptedAfterTheBound)
{
    active = true;
    TerminateGate gate(clock, session());
    ASSERT_TRUE(gate.request(record()));
    runFor(TerminateGate::stopBoundSeconds - 0.2);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(saves, 0);

    // Together with the run above this ends about 0.1 seconds past the stop bound, enough for the
    // save to start and, as it does not hang, to finish.
    runFor(0.3);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(outcomes, std::vector { TerminateOutcome::interrupted });
    EXPECT_EQ(stops, 1);
}

TEST_F(TerminateGateTest, saveThatHangsTooStillLetsTheAppQuit)
{
    active = true;
    saveHangs = true;
    TerminateGate gate(clock, session());
    ASSERT_TRUE(gate.request(record()));
    runFor(TerminateGate::stopBoundSeconds + 0.1);
    EXPECT_EQ(saves, 1);
    // The stop bound has passed and the save has begun, but the answer still waits for the save or
    // for its own bound.
    EXPECT_TRUE(outcomes.empty());

    runFor(TerminateGate::saveBoundSeconds);
    EXPECT_EQ(outcomes, std::vector { TerminateOutcome::interrupted });
    // Lets the suspended save return while the fixture's members still exist, since its loop reads
    // saveHangs and the clock.
    saveHangs = false;
    runFor(1);
}

TEST_F(TerminateGateTest, gateThatGoesAwayWhileWaitingAnswersNothing)
{
    active = true;
    {
        // The inner block destroys the gate while its request is pending. The session then ends,
        // so any polling left behind would record an outcome.
        TerminateGate gate(clock, session());
        ASSERT_TRUE(gate.request(record()));
    }
    active = false;
    runFor(1);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(TerminateGateTest, unsavedRecordsGetOneMoreTryBeforeTheAnswer)
{
    struct Case {
        const char *name;
        bool active;
        bool saveFails;
        TerminateOutcome outcome;
    };
    // A failed retry changes neither the outcome nor the number of tries: in the second row the
    // records stay unsaved, yet the quit is answered with now after one attempt.
    for (const Case &row :
         { Case { "no session, the save succeeds", false, false, TerminateOutcome::now },
           Case { "no session, the store still fails", false, true, TerminateOutcome::now },
           Case { "a session stopped first", true, false, TerminateOutcome::stopped } }) {
        SCOPED_TRACE(row.name);
        outcomes.clear();
        unsavedSaves = 0;
        active = row.active;
        unsaved = true;
        unsavedSaveFails = row.saveFails;
        TerminateGate gate(clock, session());
        ASSERT_TRUE(gate.request(record()));
        // Ends the session only after the request has seen it running; in the first two rows it
        // was already inactive.
        active = false;
        runFor(TerminateGate::pollSeconds * 2);
        EXPECT_EQ(unsavedSaves, 1);
        EXPECT_EQ(outcomes, std::vector { row.outcome });
        EXPECT_EQ(unsaved, row.saveFails);
    }
}

TEST_F(TerminateGateTest, unsavedRecordsWhoseSaveHangsLetTheAppQuitAfterTheSaveBound)
{
    unsaved = true;
    saveHangs = true;
    TerminateGate gate(clock, session());
    ASSERT_TRUE(gate.request(record()));
    // No session has to stop here, so the save bound counts from the request: no answer 0.2
    // seconds before it, and one about 0.1 seconds after.
    runFor(TerminateGate::saveBoundSeconds - 0.2);
    EXPECT_TRUE(outcomes.empty());
    runFor(0.3);
    EXPECT_EQ(outcomes, std::vector { TerminateOutcome::now });
    saveHangs = false;
    runFor(1);
}

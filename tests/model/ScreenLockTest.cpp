/*
 * Checks the rule by which ScreenLock combines locks from several sources with answers from the
 * system. Each row is a short history of reports and answers, played on a new ScreenLock, and only
 * the final held() is compared. An answer of no lock may end just the locks that were reported
 * before its question was asked, so rows differ mainly in where the question falls.
 */
#include "CaseName.h"

#include "model/ScreenLock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum ScreenLockSource;

// One report of a source, or the system's answer to a question asked at
// step `askedAt` (the steps before it have happened when it was asked).
struct Step {
    // A report uses source and locked. An answer uses locked and askedAt, and its source is a mere
    // filler.
    enum Kind { report, answer } kind;
    ScreenLockSource source = session;
    bool locked = false;
    std::size_t askedAt = 0;
};

Step lock(ScreenLockSource source)
{
    return { Step::report, source, true };
}

Step unlock(ScreenLockSource source)
{
    return { Step::report, source, false };
}

Step answer(std::size_t askedAt, bool systemLocked)
{
    return { Step::answer, session, systemLocked, askedAt };
}

struct LockRow {
    std::string name;
    std::vector<Step> steps;
    bool held;
};

class ScreenLockRule : public testing::TestWithParam<LockRow> { };

TEST_P(ScreenLockRule, endsEachLockOnlyByItsSourceOrAnUnconfirmedQuestion)
{
    const LockRow &row = GetParam();
    // Inside this body the name hides the helper function lock(), which the rows below still use.
    ScreenLock lock;
    std::vector<std::uint64_t> questions;
    for (const Step &step : row.steps) {
        // A question is taken before each step, so entry i knows the steps 0 to i - 1. An answer
        // looks up its entry by askedAt, which must not be greater than its own index, or at()
        // throws.
        questions.push_back(lock.question());
        if (step.kind == Step::report)
            lock.set(step.source, step.locked);
        else
            lock.answer(questions.at(step.askedAt), step.locked);
    }
    EXPECT_EQ(lock.held(), row.held);
}

// In the last row, question 1 is taken between the two locks. Its answer of no lock ends the
// session's lock but not the newer one of the screen saver, which needs its own end, so nothing is
// held. Where the session reports its lock twice, the second report counts as newer than question
// 1 and the lock stays.
INSTANTIATE_TEST_SUITE_P(
    Locks, ScreenLockRule,
    testing::Values(
        LockRow { "nothing locked", {}, false },
        LockRow { "a source's lock holds", { lock(session) }, true },
        LockRow { "its own end ends it", { lock(screenSaver), unlock(screenSaver) }, false },
        LockRow { "the session's end leaves the screen saver's lock",
                  { lock(screenSaver), unlock(session) },
                  true },
        LockRow { "the screen saver's end leaves the session's lock",
                  { lock(session), unlock(screenSaver) },
                  true },
        LockRow { "both locked, one end leaves the other",
                  { lock(session), lock(screenSaver), unlock(session) },
                  true },
        LockRow { "an answer of no lock ends every lock asked about",
                  { lock(session), lock(screenSaver), answer(2, false) },
                  false },
        LockRow { "an answer of a lock ends none",
                  { lock(session), lock(screenSaver), answer(2, true) },
                  true },
        LockRow { "a lock reported after the question outlives its answer",
                  { lock(screenSaver), lock(session), answer(1, false) },
                  true },
        LockRow { "a lock reported again after the question outlives its answer",
                  { lock(session), lock(session), answer(1, false) },
                  true },
        LockRow { "a lock ended and begun again after the question outlives its answer",
                  { lock(session), unlock(session), lock(session), answer(1, false) },
                  true },
        LockRow { "an old answer ends the locks older than its question",
                  { lock(session), lock(screenSaver), answer(1, false), unlock(screenSaver) },
                  false }),
    CaseName());

} // namespace

/*
 * Checks when MeterRound lets a change of two bars' levels be shown and when it holds the change
 * back for the other bar. Each test feeds take() the levels with a time in seconds, and take()
 * answers show, wait or none; release() then gives the levels to show. The answer depends on
 * earlier takes, so the steps of a case run in order on one object. The table covers rounds that
 * end by themselves, the last test rounds that are released while still waiting.
 */
#include "overlay/MeterRound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Step = MeterRound::Step;

// One call of take() with the answer it must give; shown stays empty for wait and none, where it
// is not read.
struct Take {
    std::vector<int> levels;
    // In seconds and rising within a case: 10.09 to 10.094 is a gap of 4 ms.
    double at;
    Step step;
    // What release() gives after this step, when it says to show.
    std::vector<int> shown;
};

struct RoundCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    std::string name;
    std::vector<Take> takes;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RoundCase. Without it a failing case would print as raw bytes.
void PrintTo(const RoundCase &row, std::ostream *out)
{
    *out << row.name;
}

class MeterRoundTable : public testing::TestWithParam<RoundCase> { };

TEST_P(MeterRoundTable, ShowsOrHoldsEachChange)
{
    // One object for the whole case, because what changed earlier decides the next answer. A bar
    // moving at 10.09 waits if the other moved at 10.0, but one moving at 10.3 shows at once.
    MeterRound round(2);
    int index = 0;
    for (const Take &take : GetParam().takes) {
        EXPECT_EQ(round.take(take.levels, take.at), take.step) << "take " << index;
        // Nothing is released after a wait, so the held change is still there for the next take.
        // Levels { 300, 200 } held at 10.09 then come out together with the other bar's change as
        // { 300, 400 } at 10.094.
        if (take.step == Step::show) {
            EXPECT_EQ(round.release(), take.shown) << "take " << index;
        }
        ++index;
    }
}

// Two tracks refreshing every 0.09 s, the computer's frame a few
// milliseconds after the microphone's, or too far behind to wait for.
INSTANTIATE_TEST_SUITE_P(
    Rounds, MeterRoundTable,
    testing::Values(RoundCase { "theFirstChangeShowsAtOnce",
                                { { { 500, 0 }, 10.0, Step::show, { 500, 0 } } } },
                    RoundCase { "aChangeOfBothBarsAtOnceShowsAtOnce",
                                { { { 500, 200 }, 10.0, Step::show, { 500, 200 } },
                                  { { 300, 400 }, 10.09, Step::show, { 300, 400 } } } },
                    RoundCase { "aChangeWaitsForTheOtherBarThatChangedLately",
                                { { { 500, 200 }, 10.0, Step::show, { 500, 200 } },
                                  { { 300, 200 }, 10.09, Step::wait, {} },
                                  { { 300, 400 }, 10.094, Step::show, { 300, 400 } } } },
                    RoundCase { "aBarWhoseOtherWentQuietLongAgoShowsAtOnce",
                                { { { 500, 200 }, 10.0, Step::show, { 500, 200 } },
                                  { { 300, 200 }, 10.3, Step::show, { 300, 200 } },
                                  { { 100, 200 }, 10.39, Step::show, { 100, 200 } } } },
                    RoundCase { "aBarThatChangesAgainBeforeTheOtherCameEndsTheRound",
                                { { { 500, 200 }, 10.0, Step::show, { 500, 200 } },
                                  { { 300, 200 }, 10.09, Step::wait, {} },
                                  { { 100, 200 }, 10.18, Step::show, { 100, 200 } } } },
                    RoundCase { "aPartnerCloseBehindIsWaitedForFromTheNextRound",
                                { { { 500, 0 }, 10.0, Step::show, { 500, 0 } },
                                  { { 500, 200 }, 10.004, Step::show, { 500, 200 } },
                                  { { 300, 200 }, 10.09, Step::wait, {} },
                                  { { 300, 400 }, 10.094, Step::show, { 300, 400 } } } },
                    RoundCase { "aPartnerThatComesTooFarBehindIsNotWaitedFor",
                                { { { 500, 0 }, 10.0, Step::show, { 500, 0 } },
                                  { { 500, 200 }, 10.02, Step::show, { 500, 200 } },
                                  { { 300, 200 }, 10.09, Step::show, { 300, 200 } },
                                  { { 300, 400 }, 10.11, Step::show, { 300, 400 } } } },
                    RoundCase { "levelsThatChangeNothingAskNothing",
                                { { { 500, 200 }, 10.0, Step::show, { 500, 200 } },
                                  { { 500, 200 }, 10.09, Step::none, {} } } }),
    [](const testing::TestParamInfo<RoundCase> &info) { return info.param.name; });

// A round let go by its deadline: the bar that waited shows its level, the
// other bar's next change begins a round of its own, and a bar whose level
// held still for a round is not waited for again.
TEST(MeterRound, aRoundReleasedWithoutTheOtherBarStartsAfresh)
{
    MeterRound round(2);
    ASSERT_EQ(round.take({ 500, 200 }, 10.0), Step::show);
    // The levels are not needed here, but the table also calls release() after each show, before
    // the next take.
    round.release();
    ASSERT_EQ(round.take({ 300, 200 }, 10.09), Step::wait);
    // Released while take() had last said wait: the bar that moved shows 300 and the other keeps
    // its 200.
    EXPECT_EQ(round.release(), (std::vector<int> { 300, 200 }));
    // Only 60 ms after the microphone moved at 10.09, so this change is held although the round
    // before it has been let go.
    EXPECT_EQ(round.take({ 300, 600 }, 10.15), Step::wait)
        << "the microphone changed lately, so the computer's change waits for it";
    EXPECT_EQ(round.release(), (std::vector<int> { 300, 600 }));
    // The computer's bar last moved at 10.15, which is 190 ms earlier; the waits above follow gaps
    // of 90 ms and 60 ms.
    EXPECT_EQ(round.take({ 100, 600 }, 10.34), Step::show)
        << "the computer's level held still for a round: it is not waited for again";
}

} // namespace

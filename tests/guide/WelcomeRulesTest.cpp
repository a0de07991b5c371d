/*
 * Checks the sign-in rules of the welcome step from tables of cases, and the loop that hides and
 * shows the answer on a clock the test moves by hand. A table row holds its inputs, the expected
 * result and a name, which becomes part of the test's name. The loop tests advance a VirtualClock
 * by seconds and read showingAnswer() between the steps, so they need no real waiting. Where the
 * sequence of changes matters, RunningLoop also records the value at each changed signal.
 */
#include "guide/welcome/WelcomeLoop.h"
#include "guide/welcome/WelcomeSignIn.h"

#include "async/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct StateCase {
    const char *name;
    bool busy;
    bool signedIn;
    bool message;
    WelcomeSignInState expected;
};

// GoogleTest finds this overload through the argument's type; without it a failure would print the
// row as raw bytes.
void PrintTo(const StateCase &row, std::ostream *out)
{
    *out << row.name;
}

class WelcomeSignInStates : public testing::TestWithParam<StateCase> { };

TEST_P(WelcomeSignInStates, followTheService)
{
    const StateCase &row = GetParam();
    const WelcomeSignInState state = WelcomeSignIn::state(row.busy, row.signedIn, row.message);
    // Compared as text so that a failure names both states.
    EXPECT_EQ(toString(state), toString(row.expected));
    EXPECT_EQ(WelcomeSignIn::continueEnabled(state), row.expected != WelcomeSignInState::waiting);
    EXPECT_EQ(welcomeSignInStateFromString(toString(state)), state);
}

// The rows fix the precedence: busy beats an account, an account beats a message, and a message
// beats ready.
INSTANTIATE_TEST_SUITE_P(
    Welcome, WelcomeSignInStates,
    testing::Values(
        StateCase { "nothingIsReady", false, false, false, WelcomeSignInState::ready },
        StateCase { "aMessageIsANotice", false, false, true, WelcomeSignInState::notice },
        StateCase { "busyWaits", true, false, true, WelcomeSignInState::waiting },
        StateCase { "busyWaitsEvenWithAnAccount", true, true, false, WelcomeSignInState::waiting },
        StateCase { "anAccountHidesTheMessage", false, true, true, WelcomeSignInState::signedIn }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WelcomeSignInStates, unknownNamesAreRefused)
{
    EXPECT_FALSE(welcomeSignInStateFromString(QStringLiteral("busy")));
}

struct ReactionCase {
    const char *name;
    std::optional<QString> before;
    std::optional<QString> after;
    // Step 0 is the welcome.
    int step;
    bool begins;
};

void PrintTo(const ReactionCase &row, std::ostream *out)
{
    *out << row.name;
}

class WelcomeReaction : public testing::TestWithParam<ReactionCase> { };

TEST_P(WelcomeReaction, startsOnlyForAnArrivingAccountOnTheWelcomeStep)
{
    const ReactionCase &row = GetParam();
    EXPECT_EQ(WelcomeSignIn::begins(row.before, row.after, row.step), row.begins);
}

const QString ada = QStringLiteral("https://api.example:ada");
const QString bob = QStringLiteral("https://api.example:bob");

// A reaction needs an account afterwards, a different one from before, and step 0. Each false row
// breaks exactly one of the three.
INSTANTIATE_TEST_SUITE_P(
    Welcome, WelcomeReaction,
    testing::Values(ReactionCase { "signInOnWelcome", std::nullopt, ada, 0, true },
                    ReactionCase { "otherAccountOnWelcome", ada, bob, 0, true },
                    ReactionCase { "signInOnAnotherStep", std::nullopt, ada, 1, false },
                    ReactionCase { "signOut", ada, std::nullopt, 0, false },
                    ReactionCase { "sameAccountAgain", ada, ada, 0, false }),
    [](const auto &info) { return std::string(info.param.name); });

// The loop on the virtual clock, with every value it showed recorded.
struct RunningLoop {
    explicit RunningLoop(bool reduceMotion)
    {
        QObject::connect(&loop, &WelcomeLoop::changed,
                         [this] { shown.push_back(loop.showingAnswer()); });
        loop.start(reduceMotion);
        // Drops whatever start() itself announced, so shown holds later changes alone.
        shown.clear();
    }
    ~RunningLoop()
    {
        loop.stop();
        // Gives a wait still pending after stop() the time to run out while the loop, the clock
        // and shown are all alive.
        clock.advance(WelcomeLoop::shownSeconds);
    }

    // Declared before the loop, which is built on it, and therefore destroyed after it.
    VirtualClock clock;
    WelcomeLoop loop { clock };
    std::vector<bool> shown;
};

TEST(WelcomeLoop, hidesThreeSecondsThenShowsSix)
{
    RunningLoop running(false);
    EXPECT_FALSE(running.loop.showingAnswer());
    running.clock.advance(2.9);
    EXPECT_FALSE(running.loop.showingAnswer());
    running.clock.advance(0.1);
    EXPECT_TRUE(running.loop.showingAnswer());
    running.clock.advance(5.9);
    EXPECT_TRUE(running.loop.showingAnswer());
    running.clock.advance(0.1);
    EXPECT_FALSE(running.loop.showingAnswer());
    running.clock.advance(3);
    // Changes fall at 3 s (shown), 9 s (hidden) and 12 s (shown).
    EXPECT_EQ(running.shown, (std::vector<bool> { true, false, true }));
}

TEST(WelcomeLoop, aClickKeepsTheWaitUnderWay)
{
    RunningLoop running(false);
    running.clock.advance(1);
    running.loop.toggle();
    EXPECT_TRUE(running.loop.showingAnswer());
    // The first wait of 3 s still ends at 3 s and undoes the click.
    running.clock.advance(2);
    EXPECT_FALSE(running.loop.showingAnswer());
    // The wait that began at 3 s is a hidden one, so it ends at 6 s: still hidden at 5.9 s, shown
    // at 6 s.
    running.clock.advance(2.9);
    EXPECT_FALSE(running.loop.showingAnswer());
    running.clock.advance(0.1);
    EXPECT_TRUE(running.loop.showingAnswer());
}

TEST(WelcomeLoop, reducedMotionShowsTheAnswerAndNeverHidesIt)
{
    RunningLoop running(true);
    EXPECT_TRUE(running.loop.showingAnswer());
    running.clock.advance(60);
    EXPECT_TRUE(running.loop.showingAnswer());
    EXPECT_TRUE(running.shown.empty());
    // No wait was left on the clock, so nothing can toggle the answer later.
    EXPECT_EQ(running.clock.pendingSleepers(), 0U);
}

TEST(WelcomeLoop, stoppingEndsWithoutALastToggleAndRestartHides)
{
    RunningLoop running(false);
    running.clock.advance(3);
    // Stopped at the start of the six seconds of showing; the 60 s that follow would otherwise
    // hide the answer.
    running.loop.stop();
    running.clock.advance(60);
    EXPECT_TRUE(running.loop.showingAnswer());
    EXPECT_EQ(running.clock.pendingSleepers(), 0U);

    running.loop.start(false);
    EXPECT_FALSE(running.loop.showingAnswer());
    running.clock.advance(3);
    EXPECT_TRUE(running.loop.showingAnswer());
}

TEST(WelcomeLoop, aLoopOutlivedByItsWaitEndsQuietly)
{
    VirtualClock clock;
    auto loop = std::make_unique<WelcomeLoop>(clock);
    loop->start(false);
    // The loop goes while its first wait is still on the clock, so the wake-up at 3 s must end
    // without touching it.
    loop.reset();
    clock.advance(3);
    EXPECT_EQ(clock.pendingSleepers(), 0U);
}

} // namespace

/*
 * Tests what a listening session does once per second of clock time: count elapsed time, autosave,
 * lower silent meters and run the automatic help check. The clock moves by hand, so ticks come
 * when a test advances it or calls tick() itself. Checks are counted from the calls that
 * SessionModel records, and saves from the lists in the fake store.
 */
#include "SessionFixture.h"

#include "CaseName.h"

#include <QSignalSpy>

namespace {

struct AutosaveRow {
    std::string name;
    // Session time at which the ticker is stopped and ticks are run by hand.
    double handOver;
    // Seconds between the hand-made ticks, and whether each one saved.
    std::vector<std::pair<double, bool>> ticks;
};

class AutosaveTest : public testing::TestWithParam<AutosaveRow> { };

TEST_P(AutosaveTest, SavesOncePerTenSecondsOfSessionTime)
{
    const AutosaveRow &row = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"));
    model->start();
    // Stops the automatic ticks so that advancing the clock moves session time alone. Otherwise a
    // step of 2.5 seconds would tick on its own and the late tick could not be tested.
    model->liveSession().stopTicker();
    fixture.clock.advance(row.handOver);
    model->liveSession().tick();
    // While listening, an autosave keeps the record's details in the journal
    // that holds its finals; it is not saved whole.
    const FakeSessionStore &store = *fixture.services.store;
    const std::size_t wholeSaves = store.saved.size();
    for (const auto &[after, saves] : row.ticks) {
        const std::size_t before = store.details.size();
        fixture.clock.advance(after);
        model->liveSession().tick();
        EXPECT_EQ(store.details.size() - before, saves ? 1u : 0u) << "tick at " << model->elapsed();
        if (saves) {
            EXPECT_DOUBLE_EQ(store.details.back().duration, model->elapsed());
        }
    }
    EXPECT_EQ(store.saved.size(), wholeSaves);
}

// Saving depends on passing a multiple of ten, not on hitting it. In the first row ticks run at
// 10.6 (saves), 11.6 to 19.6 (nothing) and 20.6 (saves). In the second they run at 19.5, 22 and
// 23, and the one at 22 saves because 20 was passed since the tick before.
INSTANTIATE_TEST_SUITE_P(
    Session, AutosaveTest,
    testing::Values(
        AutosaveRow { "tick reaching ten seconds saves and the next nine do not",
                      9.6,
                      { { 1, true },
                        { 1, false },
                        { 1, false },
                        { 1, false },
                        { 1, false },
                        { 1, false },
                        { 1, false },
                        { 1, false },
                        { 1, false },
                        { 1, false },
                        { 1, true } } },
        AutosaveRow {
            "late tick still autosaves", 18.5, { { 1, false }, { 2.5, true }, { 1, false } } },
        AutosaveRow { "tick under ten seconds does not save", 3, { { 1, false }, { 1, false } } }),
    CaseName());

TEST(Ticker, RunsOncePerSecondWhileListeningAndEndsOnPause)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"));
    model->start();
    fixture.clock.advance(10);
    EXPECT_DOUBLE_EQ(model->elapsed(), 10);
    EXPECT_EQ(model->count(QStringLiteral("check")), 10);
    const std::size_t saves = fixture.services.store->saved.size();
    EXPECT_EQ(saves, 1u); // the start
    EXPECT_EQ(fixture.services.store->details.size(), 1u); // the ten-second mark

    model->pause();
    fixture.clock.advance(30);
    EXPECT_DOUBLE_EQ(model->elapsed(), 10);
    EXPECT_EQ(model->count(QStringLiteral("check")), 10);
    EXPECT_EQ(fixture.services.store->saved.size(), saves + 1); // the pause, whole
    EXPECT_EQ(fixture.services.store->details.size(), 1u);
}

// A ticker left over from before the pause would run beside the new one and give more than 3
// checks in 3 seconds.
TEST(Ticker, StartingTwiceLeavesOneTicker)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"));
    model->start();
    model->pause();
    model->resume();
    fixture.clock.advance(3);
    EXPECT_EQ(model->count(QStringLiteral("check")), 3);
}

TEST(Ticker, SilentMeterFallsToZeroAfterHalfASecond)
{
    SessionFixture fixture;
    auto model = fixture.makeSession(QStringLiteral("capture-check"));
    const double startedAt = fixture.clock.uptime();
    model->start();
    // Marks the microphone as heard 0.5 seconds after the start. At the first tick that is 0.5
    // seconds old and the value stays; at the second it is 1.5 seconds old and falls to zero. The
    // system track has no value set and reads zero from the first tick.
    model->liveSession().setLastMeterAt(Track::microphone, startedAt + 0.5);
    model->setMeters({ { Track::microphone, 0.7 } });
    fixture.clock.advance(1); // the tick: the microphone was refreshed 0.5 s ago
    EXPECT_DOUBLE_EQ(model->meters().at(Track::microphone), 0.7);
    EXPECT_DOUBLE_EQ(model->meters().at(Track::system), 0);
    fixture.clock.advance(1);
    EXPECT_DOUBLE_EQ(model->meters().at(Track::microphone), 0);

    // Silent meters stay at zero without being assigned again each second.
    QSignalSpy metersChanged(model.get(), &AppModel::metersChanged);
    fixture.clock.advance(1);
    EXPECT_EQ(metersChanged.count(), 0);
    EXPECT_EQ(model->meters(),
              (std::map<Track, double> { { Track::microphone, 0 }, { Track::system, 0 } }));
}

// Ticks 1 to 14 run requested checks in place of plain ones. Tick 15 reaches the deadline: it ends
// the wait, sets the message and runs no check of either kind. Tick 16 is back to a plain check.
TEST(Ticker, AnswerNowWaitRunsRequestedChecksUntilItsDeadline)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->assistance().awaitQuestion(fixture.clock.uptime() + 15);
    fixture.clock.advance(14);
    EXPECT_EQ(model->count(QStringLiteral("check requested")), 14);
    EXPECT_EQ(model->count(QStringLiteral("check")), 0);

    fixture.clock.advance(1);
    EXPECT_FALSE(model->assistance().pendingAnswerNow());
    EXPECT_EQ(model->listeningMessage(), QStringLiteral("No completed question heard yet."));
    EXPECT_EQ(model->count(QStringLiteral("check requested")), 14);
    EXPECT_EQ(model->count(QStringLiteral("check")), 0);

    fixture.clock.advance(1);
    EXPECT_EQ(model->count(QStringLiteral("check")), 1);
}

} // namespace

// A finished session whose save failed stays listed as unsaved and is saved
// again: on the next store operation, on a timer that backs off, and once
// more before quitting; nothing says "saved" about it until a save worked.

#include "SessionFixture.h"

#include <functional>

namespace {

const QString diskFull = QStringLiteral("The disk is full.");
const QString savedNotice
    = QStringLiteral("Transcript saved. You can generate notes from the library.");

// A session with speech, stopped while every save fails.
QUuid stopWithFailingStore(SessionFixture &fixture, SessionModel &model)
{
    model.start();
    const QUuid id = model.current()->id;
    fixture.live(0).event(transcriptEvent(QStringLiteral("Tell me about yourself."), true));
    fixture.services.store->failure = diskFull;
    model.stop();
    fixture.clock.advance(1);
    return id;
}

std::size_t savesOf(const FakeSessionStore &store, const QUuid &id)
{
    return std::count_if(store.saved.begin(), store.saved.end(),
                         [&](const SessionRecord &record) { return record.id == id; });
}

TEST(PendingSave, AFailedFinalSaveLeavesTheRecordListedAsUnsavedAndNeverClaimsItSaved)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = stopWithFailingStore(fixture, *model);
    const std::size_t saves = savesOf(*fixture.services.store, id);

    EXPECT_EQ(model->phase(), SessionPhase::completed);
    EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].id, id);
    EXPECT_EQ(model->error(), diskFull);
    EXPECT_NE(model->notice(), savedNotice);
    EXPECT_EQ(model->statusText(), QStringLiteral("Session not saved yet"));
    EXPECT_EQ(model->liveSession().pendingRecordCount(), 1);

    fixture.services.store->failure.reset();
    fixture.clock.advance(LiveSession::firstRetrySeconds);
    EXPECT_EQ(savesOf(*fixture.services.store, id), saves + 1);
    EXPECT_TRUE(model->unsavedRecords().isEmpty());
    EXPECT_EQ(model->statusText(), QStringLiteral("Session saved"));
    EXPECT_EQ(model->liveSession().pendingRecordCount(), 0);
    EXPECT_FALSE(fixture.services.store->saved.back().interrupted);
}

// The ways a kept record gets saved after its save failed.
struct RetryCase {
    const char *name;
    std::function<void(SessionFixture &, SessionModel &)> retry;
};

class PendingSaveRetry : public testing::TestWithParam<RetryCase> { };

TEST_P(PendingSaveRetry, ASaveThatWorksAtLastTakesBackWhatToldOfTheFailure)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    stopWithFailingStore(fixture, *model);
    ASSERT_EQ(model->error(), diskFull);
    ASSERT_EQ(model->notice(),
              QStringLiteral("The transcript is not saved yet. It stays in the library and is "
                             "saved as soon as the store can be written again."));

    fixture.services.store->failure.reset();
    GetParam().retry(fixture, *model);
    ASSERT_TRUE(model->unsavedRecords().isEmpty());
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(model->notice(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Retries, PendingSaveRetry,
    testing::Values(RetryCase { "byTheTimer",
                                [](SessionFixture &fixture, SessionModel &) {
                                    fixture.clock.advance(LiveSession::firstRetrySeconds);
                                } },
                    RetryCase { "byTheNextStoreOperation",
                                [](SessionFixture &fixture, SessionModel &model) {
                                    model.updateRecord(SessionRecord(
                                        QStringLiteral("Earlier"), QStringLiteral("live"),
                                        QDateTime::currentDateTimeUtc()));
                                    fixture.settle();
                                } },
                    RetryCase { "beforeQuitting",
                                [](SessionFixture &, SessionModel &model) {
                                    QCoro::waitFor(model.liveSession().saveBeforeQuit());
                                } }),
    [](const testing::TestParamInfo<RetryCase> &info) { return std::string(info.param.name); });

TEST(PendingSave, AnErrorOfAnotherTroubleStaysWhenTheRetryWorks)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    stopWithFailingStore(fixture, *model);
    const QString otherTrouble = QStringLiteral("The microphone is not available.");
    model->setError(otherTrouble);
    fixture.services.store->failure.reset();
    fixture.clock.advance(LiveSession::firstRetrySeconds);
    ASSERT_TRUE(model->unsavedRecords().isEmpty());
    EXPECT_EQ(model->error(), otherTrouble);
}

TEST(PendingSave, TheAutosaveAfterAFailedAppendTakesBackItsError)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    fixture.services.store->appendFailure = diskFull;
    fixture.live(0).event(transcriptEvent(QStringLiteral("Tell me about yourself."), true));
    fixture.settle();
    ASSERT_EQ(model->error(), diskFull);
    ASSERT_EQ(model->unsavedRecords().size(), 1);

    fixture.services.store->appendFailure.reset();
    fixture.clock.advance(10);
    EXPECT_TRUE(model->unsavedRecords().isEmpty());
    EXPECT_EQ(model->error(), std::nullopt);
}

TEST(PendingSave, TheRetryTimerBacksOffAndTellsTheUserOnce)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = stopWithFailingStore(fixture, *model);
    const std::size_t saves = savesOf(*fixture.services.store, id);
    model->setError(std::nullopt);

    // The store keeps failing, and the user was told already.
    auto &store = *fixture.services.store;
    std::vector<double> at;
    int previous = store.saveAttempts;
    for (int second = 1; second <= 1000; ++second) {
        fixture.clock.advance(1);
        if (store.saveAttempts != previous) {
            at.push_back(second);
            previous = store.saveAttempts;
        }
    }
    ASSERT_FALSE(at.empty());
    EXPECT_LE(at.front(), LiveSession::firstRetrySeconds);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < at.size(); ++i)
        gaps.push_back(at[i] - at[i - 1]);
    const std::vector<double> backingOff { 10, 20, 40, 80, 160, 300, 300 };
    EXPECT_EQ(gaps, backingOff);
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });

    store.failure.reset();
    fixture.clock.advance(LiveSession::longestRetrySeconds);
    EXPECT_EQ(savesOf(store, id), saves + 1);
    EXPECT_TRUE(model->unsavedRecords().isEmpty());
}

TEST(PendingSave, TheNextStoreOperationSavesItAtOnce)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = stopWithFailingStore(fixture, *model);
    const std::size_t saves = savesOf(*fixture.services.store, id);
    fixture.services.store->failure.reset();

    SessionRecord other(QStringLiteral("Earlier"), QStringLiteral("live"),
                        QDateTime::currentDateTimeUtc());
    model->updateRecord(other);
    fixture.settle();
    EXPECT_EQ(savesOf(*fixture.services.store, id), saves + 1);
    EXPECT_TRUE(model->unsavedRecords().isEmpty());
}

TEST(PendingSave, AnEditIsSavedWithItAndADeletedOneIsNeverSavedAgain)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = stopWithFailingStore(fixture, *model);
    SessionRecord edited = model->records()[0];
    edited.userNotes = QStringLiteral("Ask about the team.");
    model->updateRecord(edited);
    fixture.settle();
    fixture.services.store->failure.reset();
    fixture.clock.advance(LiveSession::firstRetrySeconds);
    ASSERT_FALSE(fixture.services.store->saved.empty());
    EXPECT_EQ(fixture.services.store->saved.back().id, id);
    EXPECT_EQ(fixture.services.store->saved.back().userNotes, edited.userNotes);

    SessionFixture second;
    auto another = second.makeSession();
    const QUuid gone = stopWithFailingStore(second, *another);
    const std::size_t before = savesOf(*second.services.store, gone);
    another->deleteRecord(gone);
    second.settle();
    second.services.store->failure.reset();
    second.clock.advance(LiveSession::longestRetrySeconds);
    EXPECT_EQ(savesOf(*second.services.store, gone), before);
    EXPECT_TRUE(another->unsavedRecords().isEmpty());
    EXPECT_EQ(another->liveSession().quitLoss(), std::nullopt);
}

TEST(PendingSave, QuittingTriesOnceMoreAndSaysWhatItWouldLose)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = stopWithFailingStore(fixture, *model);
    const std::size_t saves = savesOf(*fixture.services.store, id);

    QCoro::waitFor(model->liveSession().saveBeforeQuit());
    EXPECT_EQ(model->liveSession().quitLoss(),
              QStringLiteral("A session could not be saved and will be lost when Tesrano quits. ")
                  + diskFull);
    model->setLocale(QStringLiteral("ar"));
    EXPECT_EQ(model->liveSession().quitLoss(),
              QStringLiteral("تعذّر حفظ جلسة وستُفقد عند إنهاء Tesrano. ") + diskFull);

    fixture.services.store->failure.reset();
    QCoro::waitFor(model->liveSession().saveBeforeQuit());
    EXPECT_EQ(savesOf(*fixture.services.store, id), saves + 1);
    EXPECT_EQ(model->liveSession().quitLoss(), std::nullopt);
}

} // namespace

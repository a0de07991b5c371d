// The engine that saves the running record, driven without a live session:
// a finished record whose save failed stays listed as unsaved and is saved
// again, on the next store operation, on a timer that backs off, and once more
// before quitting; nothing says "saved" about it until a save worked.

#include "SessionFixture.h"

#include <functional>

namespace {

// The text the fake store fails with. It comes back word for word as the model's error and as the
// end of the quit message, so the tests compare against this one string.
const QString diskFull = QStringLiteral("The disk is full.");

// Makes a record with speech the running one.
QUuid beginRecord(RecordSaving &saving)
{
    saving.setCurrent(SessionRecord(QStringLiteral("Interview"), QStringLiteral("live"),
                                    QDateTime::currentDateTimeUtc()));
    // The record needs a final: the append test takes finals().back() from it, which must not be
    // called on an empty list. The check also stops a merge that changed nothing from passing as
    // speech.
    EXPECT_TRUE(
        saving.merge(*transcriptEvent(QStringLiteral("Tell me about yourself."), true).segment));
    return saving.current()->id;
}

// A record with speech, finished while every save fails.
QUuid finishWithFailingStore(SessionFixture &fixture, SessionModel &model)
{
    RecordSaving &saving = model.recordSaving();
    // The record is begun while the store still works, so the failure set next hits the finishing
    // save and not the setup.
    const QUuid id = beginRecord(saving);
    fixture.services.store->failure = diskFull;
    // finish is waited for first and its outcome handed to tellFinished, so on return the failure
    // is already recorded and the user has been told. Tests can read error, notice and
    // unsavedRecords without letting the clock run.
    saving.tellFinished(QCoro::waitFor(saving.finish(1)));
    return id;
}

// Counts the saves of one record that worked. A refused attempt does not enter saved; it shows
// only in saveAttempts. The tests compare with a count taken before the retry, so they do not
// depend on how many saves came earlier.
std::size_t savesOf(const FakeSessionStore &store, const QUuid &id)
{
    return std::count_if(store.saved.begin(), store.saved.end(),
                         [&](const SessionRecord &record) { return record.id == id; });
}

// The ways a kept record gets saved after its save failed.
struct RetryCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters and digits only.
    const char *name;
    std::function<void(SessionFixture &, SessionModel &)> retry;
};

class RecordSavingRetry : public testing::TestWithParam<RetryCase> { };

TEST_P(RecordSavingRetry, ASaveThatWorksAtLastTakesBackWhatToldOfTheFailure)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    finishWithFailingStore(fixture, *model);
    // Both texts are asserted before the retry. Without that, the empty error and notice at the
    // end would also pass if the failure had never been told.
    ASSERT_EQ(model->error(), diskFull);
    ASSERT_EQ(model->notice(),
              QStringLiteral("The transcript is not saved yet. It stays in the library and is "
                             "saved as soon as the store can be written again."));

    // The store has to work before the retry runs, since each way of retrying gets a single chance
    // here.
    fixture.services.store->failure.reset();
    GetParam().retry(fixture, *model);
    ASSERT_TRUE(model->unsavedRecords().isEmpty());
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(model->notice(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Retries, RecordSavingRetry,
    testing::Values(RetryCase { "byTheTimer",
                                [](SessionFixture &fixture, SessionModel &) {
                                    fixture.clock.advance(RecordSaving::firstRetrySeconds);
                                } },
                    RetryCase { "byTheNextStoreOperation",
                                [](SessionFixture &fixture, SessionModel &model) {
                                    // The record written is a different one, which shows that the
                                    // store operation itself brings the waiting record along. The
                                    // clock does not reach the retry time, so the timer cannot be
                                    // what saves it.
                                    model.updateRecord(SessionRecord(
                                        QStringLiteral("Earlier"), QStringLiteral("live"),
                                        QDateTime::currentDateTimeUtc()));
                                    fixture.settle();
                                } },
                    RetryCase { "beforeQuitting",
                                [](SessionFixture &, SessionModel &model) {
                                    QCoro::waitFor(model.recordSaving().saveBeforeQuit());
                                } }),
    [](const testing::TestParamInfo<RetryCase> &info) { return std::string(info.param.name); });

TEST(RecordSaving, AnErrorOfAnotherTroubleStaysWhenTheRetryWorks)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    finishWithFailingStore(fixture, *model);
    const QString otherTrouble = QStringLiteral("The microphone is not available.");
    // This replaces the disk error before the retry. A save that works may take back only the
    // error it set itself; clearing whatever stands there would hide the microphone trouble from
    // the user.
    model->setError(otherTrouble);
    fixture.services.store->failure.reset();
    fixture.clock.advance(RecordSaving::firstRetrySeconds);
    ASSERT_TRUE(model->unsavedRecords().isEmpty());
    EXPECT_EQ(model->error(), otherTrouble);
}

TEST(RecordSaving, TheWholeSaveAfterAFailedAppendTakesBackItsError)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    RecordSaving &saving = model->recordSaving();
    beginRecord(saving);
    fixture.services.store->appendFailure = diskFull;
    // Only the append fails, not a whole save. The store now lacks this final, so the record
    // counts as unsaved although it is still running.
    saving.appendFinal(saving.current()->transcript.finals().back(), 3);
    ASSERT_EQ(model->error(), diskFull);
    ASSERT_EQ(model->unsavedRecords().size(), 1);

    // While listening, a save after a lost write goes whole, not as details.
    fixture.services.store->appendFailure.reset();
    const std::size_t saves = fixture.services.store->saved.size();
    // The same call with true sends only the details when nothing was lost. Here the saved count
    // must rise by one, because details alone would leave the lost final out of the store.
    saving.saveRunning(10, true);
    EXPECT_EQ(fixture.services.store->saved.size(), saves + 1);
    EXPECT_TRUE(model->unsavedRecords().isEmpty());
    EXPECT_EQ(model->error(), std::nullopt);
}

TEST(RecordSaving, TheRetryTimerBacksOffAndTellsTheUserOnce)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = finishWithFailingStore(fixture, *model);
    const std::size_t saves = savesOf(*fixture.services.store, id);
    // The first telling is cleared by hand, so an error found after the loop could only come from
    // a retry that told the user again.
    model->setError(std::nullopt);

    // The store keeps failing, and the user was told already.
    auto &store = *fixture.services.store;
    std::vector<double> at;
    // Read after the failed finish, so that attempt is not counted and the first entry in at is
    // the first retry.
    int previous = store.saveAttempts;
    // One-second steps give each attempt its own second. With the first retry at second t, the
    // seven gaps add up to 910, so the eighth attempt falls at t + 910 and a ninth would come at t
    // + 1210, outside the window.
    for (int second = 1; second <= 1000; ++second) {
        fixture.clock.advance(1);
        if (store.saveAttempts != previous) {
            at.push_back(second);
            previous = store.saveAttempts;
        }
    }
    ASSERT_FALSE(at.empty());
    EXPECT_LE(at.front(), RecordSaving::firstRetrySeconds);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < at.size(); ++i)
        gaps.push_back(at[i] - at[i - 1]);
    // The wait doubles from 10 to 160 seconds; the next doubling would give 320, which is cut to
    // 300 and stays there.
    const std::vector<double> backingOff { 10, 20, 40, 80, 160, 300, 300 };
    EXPECT_EQ(gaps, backingOff);
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });

    store.failure.reset();
    // Wherever the timer stands in its current wait, the longest wait reaches the next attempt.
    // Exactly one more save shows that the retries end once one has worked.
    fixture.clock.advance(RecordSaving::longestRetrySeconds);
    EXPECT_EQ(savesOf(store, id), saves + 1);
    EXPECT_TRUE(model->unsavedRecords().isEmpty());
}

TEST(RecordSaving, TheNextStoreOperationSavesItAtOnce)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = finishWithFailingStore(fixture, *model);
    const std::size_t saves = savesOf(*fixture.services.store, id);
    fixture.services.store->failure.reset();

    SessionRecord other(QStringLiteral("Earlier"), QStringLiteral("live"),
                        QDateTime::currentDateTimeUtc());
    model->updateRecord(other);
    fixture.settle();
    EXPECT_EQ(savesOf(*fixture.services.store, id), saves + 1);
    EXPECT_TRUE(model->unsavedRecords().isEmpty());
}

TEST(RecordSaving, AnEditIsSavedWithItAndADeletedOneIsNeverSavedAgain)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = finishWithFailingStore(fixture, *model);
    SessionRecord edited = model->records()[0];
    edited.userNotes = QStringLiteral("Ask about the team.");
    // The edit is made while the store still fails, so it cannot be written by itself. It has to
    // replace the kept copy, or the retry would save the record without the notes.
    model->updateRecord(edited);
    fixture.settle();
    fixture.services.store->failure.reset();
    fixture.clock.advance(RecordSaving::firstRetrySeconds);
    ASSERT_FALSE(fixture.services.store->saved.empty());
    EXPECT_EQ(fixture.services.store->saved.back().id, id);
    EXPECT_EQ(fixture.services.store->saved.back().userNotes, edited.userNotes);

    SessionFixture second;
    auto another = second.makeSession();
    const QUuid gone = finishWithFailingStore(second, *another);
    const std::size_t before = savesOf(*second.services.store, gone);
    another->deleteRecord(gone);
    second.settle();
    second.services.store->failure.reset();
    // The longest wait passes the time a retry would have been due, so an unchanged count means
    // the deletion cancelled it. A retry here would bring a deleted record back into the library.
    second.clock.advance(RecordSaving::longestRetrySeconds);
    EXPECT_EQ(savesOf(*second.services.store, gone), before);
    EXPECT_TRUE(another->unsavedRecords().isEmpty());
    EXPECT_EQ(another->recordSaving().quitLoss(), std::nullopt);
}

TEST(RecordSaving, QuittingTriesOnceMoreAndSaysWhatItWouldLose)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = finishWithFailingStore(fixture, *model);
    const std::size_t saves = savesOf(*fixture.services.store, id);

    QCoro::waitFor(model->recordSaving().saveBeforeQuit());
    EXPECT_EQ(model->recordSaving().quitLoss(),
              QStringLiteral("A session could not be saved and will be lost when Tesrano quits. ")
                  + diskFull);
    // The locale changes after the failure, yet the next quitLoss is in Arabic: the sentence is
    // put together when asked for, and only the store's reason is kept as it was.
    model->setLocale(QStringLiteral("ar"));
    EXPECT_EQ(model->recordSaving().quitLoss(),
              QStringLiteral("تعذّر حفظ جلسة وستُفقد عند إنهاء Tesrano. ") + diskFull);

    fixture.services.store->failure.reset();
    QCoro::waitFor(model->recordSaving().saveBeforeQuit());
    EXPECT_EQ(savesOf(*fixture.services.store, id), saves + 1);
    EXPECT_EQ(model->recordSaving().quitLoss(), std::nullopt);
}

// The quit's stop did not end in time, so the running record is saved as
// interrupted: a failure of that save is a loss the quit tells of.
TEST(RecordSaving, AnInterruptedSaveAtQuitIsSavedAsInterruptedOrToldAsALoss)
{
    // Each round has its own fixture and model, so the saved record of the first cannot count in
    // the second.
    for (const bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "the save fails" : "the save works");
        SessionFixture fixture;
        auto model = fixture.makeSession();
        RecordSaving &saving = model->recordSaving();
        const QUuid id = beginRecord(saving);
        if (fails)
            fixture.services.store->failure = diskFull;

        QCoro::waitFor(saving.saveInterrupted());
        if (fails) {
            EXPECT_EQ(saving.quitLoss(),
                      QStringLiteral("A session could not be saved and will be lost when "
                                     "Tesrano quits. ")
                          + diskFull);
            EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });
        } else {
            ASSERT_EQ(savesOf(*fixture.services.store, id), 1u);
            // beginRecord did not set this mark, so it comes from saveInterrupted. It tells a
            // session cut short from one that was finished.
            EXPECT_TRUE(fixture.services.store->saved.back().interrupted);
            EXPECT_EQ(saving.quitLoss(), std::nullopt);
        }
    }
}

} // namespace

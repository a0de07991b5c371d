/*
 * Checks how a running session keeps its transcript in the store: a final segment is appended to a
 * journal, and the whole record is written when an append has failed or the session stops. The
 * tests switch the fake store's two failures, one for appends and one for whole saves, on and off
 * and compare its counters before and after a step. The error text is watched beside them, because
 * a run of failures is told once and becomes news again after a whole save has succeeded.
 * Autosaves come from moving the fixture clock by ten seconds.
 */
#include "SessionFixture.h"

#include "CaseName.h"

namespace {

const QString diskFull = QStringLiteral("The disk is full.");
const QString savedNotice
    = QStringLiteral("Transcript saved. You can generate notes from the library.");

// A fresh id for each call, so several events in one test are separate segments and not new
// versions of the same one.
SpeechEvent finalEvent(const QString &text)
{
    return transcriptEvent(text, true, 1, QUuid::createUuid());
}

TEST(SessionJournal, FinalSegmentIsAppendedWithTheElapsedTimeAndNoFullSave)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    fixture.clock.advance(4);
    // The start saves the record by itself, so the count is taken after it and a save caused by
    // the segment would show as growth.
    const std::size_t saves = fixture.services.store->saved.size();
    fixture.live(0).event(finalEvent(QStringLiteral("Tell me about yourself.")));

    EXPECT_EQ(fixture.services.store->saved.size(), saves);
    ASSERT_EQ(fixture.services.store->appended.size(), 1u);
    const auto &[record, segment] = fixture.services.store->appended[0];
    EXPECT_EQ(record.id, model->current()->id);
    // The clock moved on by 4 between the start and the segment, and the record handed over with
    // the append carries that time.
    EXPECT_DOUBLE_EQ(record.duration, 4);
    EXPECT_EQ(record.transcript.finals().size(), 1);
    EXPECT_EQ(segment.text, QStringLiteral("Tell me about yourself."));
    EXPECT_TRUE(segment.final);
}

TEST(SessionJournal, FailedAppendKeepsTheRecordShowsTheErrorOnceAndTheAutosaveWritesItWhole)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    const QUuid id = model->current()->id;
    // Affects appends alone. Whole saves still work, which is what lets the autosave further down
    // make up for the loss.
    fixture.services.store->appendFailure = diskFull;

    fixture.live(0).event(finalEvent(QStringLiteral("First answer.")));
    EXPECT_EQ(model->error(), diskFull);
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].id, id);
    EXPECT_EQ(model->records()[0].transcript.finals().size(), 1);

    // Further failures of the same run do not repeat the message, and the
    // library follows the record.
    model->setError(std::nullopt);
    fixture.live(0).event(finalEvent(QStringLiteral("Second answer.")));
    EXPECT_EQ(model->error(), std::nullopt);
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].transcript.finals().size(), 2);

    fixture.services.store->appendFailure.reset();
    const std::size_t saves = fixture.services.store->saved.size();
    // Ten seconds make the autosave due. As an append has failed, it goes past the journal and
    // writes the record whole, with both finals in one save.
    fixture.clock.advance(10);
    ASSERT_EQ(fixture.services.store->saved.size(), saves + 1);
    EXPECT_EQ(fixture.services.store->saved.back().id, id);
    EXPECT_EQ(fixture.services.store->saved.back().transcript.finals().size(), 2);

    // The whole record was written: a new failure is news again.
    fixture.services.store->appendFailure = diskFull;
    fixture.live(0).event(finalEvent(QStringLiteral("Third answer.")));
    EXPECT_EQ(model->error(), diskFull);
}

TEST(SessionJournal, FailedAutosaveKeepsTheFlagUntilAWholeSaveSucceeds)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    // While listening, the autosave goes into the journal.
    fixture.services.store->appendFailure = diskFull;
    // With both ways of writing refused, the autosave cannot succeed by turning from the journal
    // to a whole save.
    fixture.services.store->failure = diskFull;
    fixture.clock.advance(10);
    EXPECT_EQ(model->error(), diskFull);

    // An append that succeeds does not make up for the lost write: the next
    // autosave tries the whole record, and the user was told already.
    model->setError(std::nullopt);
    fixture.services.store->appendFailure.reset();
    fixture.live(0).event(finalEvent(QStringLiteral("Hello.")));
    // The whole save is still set to fail, so the list of saved records would not show that it was
    // tried. The attempts are counted instead.
    const int attempts = fixture.services.store->saveAttempts;
    fixture.clock.advance(10);
    EXPECT_EQ(fixture.services.store->saveAttempts, attempts + 1);
    EXPECT_EQ(model->error(), std::nullopt);
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].transcript.finals().size(), 1);
}

struct StopAfterFailedAppendRow {
    std::string name;
    // Appends fail in both rows; this decides whether the whole save at the stop fails as well.
    bool stopSaveFails;
};

class StopAfterFailedAppendTest : public testing::TestWithParam<StopAfterFailedAppendRow> { };

TEST_P(StopAfterFailedAppendTest, StopWritesTheWholeRecordAndClaimsOnlyASaveThatSucceeded)
{
    const StopAfterFailedAppendRow &row = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    const QUuid id = model->current()->id;
    fixture.services.store->appendFailure = diskFull;
    fixture.live(0).event(finalEvent(QStringLiteral("Tell me about yourself.")));
    ASSERT_EQ(model->error(), diskFull);
    // Clears the message of the failed append, so that anything found after the stop would be a
    // second telling.
    model->setError(std::nullopt);
    if (row.stopSaveFails)
        fixture.services.store->failure = diskFull;
    const std::size_t saves = fixture.services.store->saved.size();

    model->stop();
    fixture.clock.advance(1);
    EXPECT_EQ(model->phase(), SessionPhase::completed);
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].id, id);
    EXPECT_EQ(model->records()[0].transcript.finals().size(), 1);
    if (row.stopSaveFails) {
        EXPECT_EQ(fixture.services.store->saved.size(), saves);
        // The session still counts as completed and its record stays in the library, but the
        // notice must not claim a save that did not happen.
        EXPECT_NE(model->notice(), savedNotice);
        // The user was told at the failed append.
        EXPECT_EQ(model->error(), std::nullopt);
    } else {
        ASSERT_EQ(fixture.services.store->saved.size(), saves + 1);
        EXPECT_EQ(fixture.services.store->saved.back().id, id);
        EXPECT_FALSE(fixture.services.store->saved.back().interrupted);
        EXPECT_EQ(fixture.services.store->saved.back().transcript.finals().size(), 1);
        EXPECT_EQ(model->notice(), savedNotice);
    }
}

INSTANTIATE_TEST_SUITE_P(Session, StopAfterFailedAppendTest,
                         testing::Values(StopAfterFailedAppendRow { "stop save succeeds", false },
                                         StopAfterFailedAppendRow { "stop save fails", true }),
                         CaseName());

} // namespace

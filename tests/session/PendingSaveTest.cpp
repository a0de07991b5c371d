// The live session's use of the saving engine: a stop whose save failed ends
// the session with its record listed as unsaved, and the retry's save is the
// one the status line calls saved.

#include "SessionFixture.h"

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

TEST(PendingSave, AFailedFinalSaveLeavesTheRecordListedAsUnsavedAndNeverClaimsItSaved)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    const QUuid id = stopWithFailingStore(fixture, *model);
    const std::size_t saves = fixture.savesOf(id);

    EXPECT_EQ(model->phase(), SessionPhase::completed);
    EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].id, id);
    EXPECT_EQ(model->error(), diskFull);
    EXPECT_NE(model->notice(), savedNotice);
    EXPECT_EQ(model->statusText(), QStringLiteral("Session not saved yet"));
    EXPECT_EQ(model->recordSaving().pendingRecordCount(), 1);

    fixture.services.store->failure.reset();
    fixture.clock.advance(RecordSaving::firstRetrySeconds);
    EXPECT_EQ(fixture.savesOf(id), saves + 1);
    EXPECT_TRUE(model->unsavedRecords().isEmpty());
    EXPECT_EQ(model->statusText(), QStringLiteral("Session saved"));
    EXPECT_EQ(model->recordSaving().pendingRecordCount(), 0);
    EXPECT_FALSE(fixture.services.store->saved.back().interrupted);
}

} // namespace

// The saving engine over the real store on a disk that fills up, with no live
// session: a record the full disk kept out is saved once there is room, the
// details of a listening record reach the listing through the journal, and an
// interrupted save the disk refuses is the loss the quit tells of.

#include "SmallDiskStoreTest.h"

#include "EventLoopWaits.h"

#include <memory>

namespace {

const QString lostAtQuit
    = QStringLiteral("A session could not be saved and will be lost when Tesrano quits. ");

class RecordSavingDiskTest : public SmallDiskStoreTest {
protected:
    void TearDown() override
    {
        model.reset();
        SmallDiskStoreTest::TearDown();
    }

    // Makes a model over the store on the small disk, and a record with one
    // final its running one, saved whole.
    QUuid begin()
    {
        fixture.services.realStore = [this](QString owner) { return openReal(owner); };
        model = fixture.makeSession();
        EXPECT_TRUE(settle([&] { return model->account().store() != nullptr; }, 20000));
        RecordSaving &saving = model->recordSaving();
        SessionRecord record(QStringLiteral("Interview"), QStringLiteral("live"),
                             QDateTime::currentDateTimeUtc());
        record.interrupted = true;
        saving.setCurrent(std::move(record));
        EXPECT_TRUE(saving.merge(
            *transcriptEvent(QStringLiteral("Tell me about yourself."), true).segment));
        saving.saveRunning(0, false);
        EXPECT_TRUE(settle([&] { return stored().size() == 1; }));
        return saving.current()->id;
    }

    SessionFixture fixture;
    std::unique_ptr<SessionModel> model;
};

TEST_F(RecordSavingDiskTest, aRecordFinishedOnAFullDiskIsSavedOnceThereIsRoom)
{
    const QUuid id = begin();
    RecordSaving &saving = model->recordSaving();
    disk->fill();

    EXPECT_EQ(QCoro::waitFor(saving.finish(42)), RecordSaving::Finished::failed);
    EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });
    ASSERT_TRUE(model->error().has_value());
    EXPECT_TRUE(model->error()->startsWith(QStringLiteral("The disk is full")))
        << model->error()->toStdString();
    ASSERT_EQ(stored().size(), 1);
    EXPECT_TRUE(stored()[0].interrupted);

    disk->free();
    fixture.clock.advance(RecordSaving::firstRetrySeconds);
    ASSERT_TRUE(settle([&] { return model->unsavedRecords().isEmpty(); }));
    EXPECT_EQ(model->error(), std::nullopt);
    EXPECT_EQ(saving.quitLoss(), std::nullopt);
    const QList<SessionRecord> saved = stored();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].id, id);
    EXPECT_DOUBLE_EQ(saved[0].duration, 42);
    EXPECT_EQ(saved[0].transcript.finals().size(), 1);
    EXPECT_FALSE(saved[0].interrupted);
}

TEST_F(RecordSavingDiskTest, whileListeningAFinalAndTheDetailsReachTheListingThroughTheJournal)
{
    begin();
    RecordSaving &saving = model->recordSaving();
    const TranscriptSegment second
        = *transcriptEvent(QStringLiteral("And your last role?"), true).segment;
    ASSERT_TRUE(saving.merge(second));
    saving.appendFinal(second, 20);
    SessionRecord renamed = *saving.current();
    renamed.title = QStringLiteral("Platform interview");
    saving.setCurrent(std::move(renamed));
    saving.saveRunning(30, true);

    ASSERT_TRUE(settle([&] {
        const QList<SessionRecord> listed = stored();
        return listed.size() == 1 && listed[0].duration == 30;
    })) << "the details never reached the listing";
    const SessionRecord listed = stored()[0];
    EXPECT_TRUE(listed.title.startsWith(QStringLiteral("Platform interview")))
        << listed.title.toStdString();
    EXPECT_EQ(listed.transcript.finals().size(), 2);
    EXPECT_TRUE(listed.interrupted);
    EXPECT_EQ(model->error(), std::nullopt);
}

TEST_F(RecordSavingDiskTest, anInterruptedSaveTheFullDiskRefusesIsTheLossTheQuitTells)
{
    const QUuid id = begin();
    RecordSaving &saving = model->recordSaving();
    disk->fill();

    QCoro::waitFor(saving.saveInterrupted());
    const std::optional<QString> loss = saving.quitLoss();
    ASSERT_TRUE(loss.has_value());
    EXPECT_TRUE(loss->startsWith(lostAtQuit + QStringLiteral("The disk is full")))
        << loss->toStdString();
    EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });
    disk->free();
}

} // namespace

// A session over the real store on a disk that fills up mid-session.

#include "SmallDiskStoreTest.h"

#include "EventLoopWaits.h"

namespace {

// Adds the two steps the test repeats on top of the small-disk fixture. The session runs on the
// fixture clock while the store works in real time, so both helpers wait on the event loop as
// well.
class FullDiskSessionTest : public SmallDiskStoreTest {
protected:
    // Says one final and waits until the store had it.
    static void say(SessionFixture &fixture, SessionModel &model, const QString &text)
    {
        const qsizetype before = model.current()->transcript.finals().size();
        fixture.services.lives.back()->event(transcriptEvent(text, true));
        // The final must be in the transcript as soon as the event returns; the wait below is for
        // the store. A failed assertion leaves this helper but not the test that called it.
        ASSERT_EQ(model.current()->transcript.finals().size(), before + 1);
        idle(50);
    }

    // Each look at the condition also moves the fixture clock on by 0.05, so work of the stop that
    // hangs on that clock can finish while the store is given real time.
    void stop(SessionFixture &fixture, SessionModel &model)
    {
        model.stop();
        ASSERT_TRUE(settle([&] {
            fixture.clock.advance(0.05);
            return model.phase() == SessionPhase::completed;
        }));
    }
};

TEST_F(FullDiskSessionTest,
       aSessionStoppedOnAFullDiskIsSavedOnceThereIsRoomAndQuittingSaysWhatIsLost)
{
    SessionFixture fixture;
    // Has to be set before the session is made, so that the first opening already goes to the
    // store on the small disk.
    fixture.services.realStore = [this](QString owner) { return openReal(owner); };
    auto model = fixture.makeSession();
    ASSERT_TRUE(settle([&] { return model->account().store() != nullptr; }, 20000));

    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    const QUuid id = model->current()->id;
    for (int index = 0; index < 3; ++index)
        say(fixture, *model, QStringLiteral("Answer %1.").arg(index));
    // Three short finals have gone to the store by now. The next three are about 8000 characters
    // long, so writing them needs room that the full disk does not have.
    disk->fill();
    for (int index = 3; index < 6; ++index)
        say(fixture, *model, QString(8000, u'w') + QString::number(index));
    ASSERT_TRUE(settle([&] { return model->error().has_value(); }));
    EXPECT_TRUE(model->error()->startsWith(QStringLiteral("The disk is full")))
        << model->error()->toStdString();

    stop(fixture, *model);
    EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });
    EXPECT_EQ(model->statusText(), QStringLiteral("Session not saved yet"));
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].transcript.finals().size(), 6);

    disk->free();
    // The retry follows the fixture clock, so the freed room is of use once the first delay has
    // passed.
    fixture.clock.advance(RecordSaving::firstRetrySeconds);
    ASSERT_TRUE(settle([&] { return model->unsavedRecords().isEmpty(); }));
    EXPECT_EQ(model->statusText(), QStringLiteral("Session saved"));
    const QList<SessionRecord> saved = stored();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].id, id);
    EXPECT_EQ(saved[0].transcript.finals().size(), 6);
    // Shows that the sealed record was written, not a state from the middle of the session.
    EXPECT_FALSE(saved[0].interrupted);

    // A second session ends on a full disk, and the app is asked to quit.
    model->setError(std::nullopt);
    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    say(fixture, *model, QStringLiteral("One more answer."));
    disk->fill();
    stop(fixture, *model);
    ASSERT_EQ(model->unsavedRecords().size(), 1);
    // The last attempt has to run to its end first, as the loss reported below is what remains
    // after it.
    QCoro::waitFor(model->recordSaving().saveBeforeQuit());
    const std::optional<QString> loss = model->recordSaving().quitLoss();
    ASSERT_TRUE(loss.has_value());
    EXPECT_TRUE(loss->startsWith(QStringLiteral(
        "A session could not be saved and will be lost when Tesrano quits. The disk is full")))
        << loss->toStdString();
    // Gives the room back while the model and the fixture still exist, so they are not torn down
    // on a full disk.
    disk->free();
}

} // namespace

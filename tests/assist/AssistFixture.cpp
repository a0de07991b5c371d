/*
 * Prepares and takes down the surroundings each assist test runs in. SetUp signs a client in to
 * the fake backend and hands it to the fixture's services, so it has to succeed before makeModel
 * builds a model from them. The remaining helpers put that model into a live session and make the
 * transcript data it works on.
 */
#include "AssistFixture.h"

#include "SignedInBackend.h"

#include <qcoro/qcorotask.h>

void AssistTest::SetUp()
{
    ASSERT_TRUE(backend.listen());
    backend.setStreamGap(0.005);
    auto signedIn = signedInBackend(backend, keychain, fixture->clock);
    ASSERT_TRUE(signedIn) << signedIn.error().toStdString();
    port = std::move(*signedIn);
    fixture->services.backend = port.get();
    fixture->services.realAccount = true;
}

void AssistTest::TearDown()
{
    // The model goes first because it was built from the fixture's parts. The port goes after the
    // fixture, whose services hold only a bare pointer to it.
    model.reset();
    // Sleepers on the virtual clock end now, so nothing waits past the test.
    fixture->clock.advance(3600);
    idle(20);
    fixture.reset();
    port.reset();
    // Objects released with deleteLater would otherwise wait for an event loop that may not turn
    // again before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)QCoro::waitFor(keychain.remove(QStringLiteral("device-credential")));
}

AppModel &AssistTest::makeModel()
{
    model = std::make_unique<AppModel>(AppModelEnvironment { fixture->clock, *fixture->settings,
                                                             fixture->services, fixture->taskbar });
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // function returning a reference.
    EXPECT_TRUE(settle([&] { return model->account().store() != nullptr; }));
    idle(10);
    model->setTutorialVisible(false);
    return *model;
}

void AssistTest::listen(AppModel &model)
{
    model.setMode(QStringLiteral("live"));
    model.setMicrophone(true);
    model.setSystemAudio(true);
    model.setPhase(SessionPhase::listening);
}

SessionRecord AssistTest::recordWith(QList<TranscriptSegment> segments, qint64 revision)
{
    SessionRecord record(QStringLiteral("Interview"), QStringLiteral("live"),
                         QDateTime::currentDateTimeUtc());
    record.transcript = Transcript(std::move(segments), revision);
    return record;
}

TranscriptSegment AssistTest::segment(Track track, qint64 startMS, qint64 endMS, QString text,
                                      bool final)
{
    TranscriptSegment made;
    made.track = track;
    made.startMS = startMS;
    made.endMS = endMS;
    made.text = std::move(text);
    made.final = final;
    return made;
}

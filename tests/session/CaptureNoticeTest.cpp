/*
 * Checks when a notice about lost capture goes away and when it stays. A row of the table pauses a
 * listening session in its own way and names the notice that must result; the parameterised test
 * then resumes, hands frames to the fake capture and expects the notice to be gone once a fitting
 * frame has come. Two plain tests cover the other side: a resume that fails, and notices that are
 * not about capture. Texts are compared word for word, so a changed wording in the model has to be
 * changed here too.
 */
#include "CaseName.h"
#include "SessionFixture.h"

// A notice that audio stopped stays only while it is true: it goes once the
// audio it speaks of arrives again, after the resume that brings it back,
// and stays while that audio does not.

namespace {

const QString microphoneStopped = QStringLiteral("Microphone stopped. Press audio to reconnect.");
const QString deviceChanged
    = QStringLiteral("Audio device changed. Check the sources, then resume.");
const QString sleepNotice = QStringLiteral("Paused for sleep or screen lock. Resume when ready.");

// The message is the same for every caller; what differs is the code in the platform part, which
// travels with the PulseAudio domain beside the text.
ServiceFailure platformFailure(qint64 code)
{
    ServiceFailure failure = ServiceFailure::withMessage(QStringLiteral("PulseAudio error"));
    failure.platform = AudioSourceFailure { PulseAudioError::domain, code };
    return failure;
}

// Stands in for the device by pushing one frame through the fake capture, stamped with the
// fixture's present time. The payload is nothing but zero bytes, so it is the arrival of a frame
// that counts, not what can be heard in it.
void deliver(SessionFixture &fixture, Track track)
{
    fixture.services.capture->deliver(
        AudioFrame(track, 0, fixture.clock.uptime(), QByteArray(480, '\0')));
}

struct NoticeCase {
    const char *name;
    // Pauses a listening session with the notice.
    std::function<void(SessionFixture &, SessionModel &)> pause;
    // Compared right after the pause and, where a track is set, once more after a frame of the
    // other track.
    QString notice;
    // The track whose frames it waits for; any track's when absent.
    std::optional<Track> track;
};

class CaptureNotice : public testing::TestWithParam<NoticeCase> { };

TEST_P(CaptureNotice, goesWhenItsAudioArrivesAgainAfterTheResume)
{
    const NoticeCase &each = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    // The start leaves a notice of its own. With that out of the way, the notice found after the
    // pause must come from the pause.
    model->setNotice(std::nullopt);
    each.pause(fixture, *model);
    ASSERT_EQ(model->phase(), SessionPhase::paused);
    ASSERT_EQ(model->notice(), each.notice);

    model->resume();
    SessionFixture::settle();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    EXPECT_EQ(model->error(), std::nullopt);
    if (each.track) {
        // The other track's audio says nothing of this one.
        deliver(fixture, *each.track == Track::microphone ? Track::system : Track::microphone);
        EXPECT_EQ(model->notice(), each.notice);
    }
    // Without a named track a system frame has to be enough, even in the row where it was the
    // microphone that went away.
    deliver(fixture, each.track.value_or(Track::system));
    EXPECT_EQ(model->notice(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Notices, CaptureNotice,
    testing::Values(NoticeCase { "microphoneStoppedAfterARecoveryOfBothTracks",
                                 [](SessionFixture &fixture, SessionModel &model) {
                                     FakeAudioCapture &capture = *fixture.services.capture;
                                     // Both queues are filled before the failures are reported, so
                                     // the refusals are in place whenever the recovery asks for a
                                     // restart of either kind.
                                     for (int i = 0; i < 2; ++i) {
                                         capture.restartResults.push_back(std::unexpected(
                                             platformFailure(PulseAudioError::connectionRefused)));
                                         capture.microphoneRestartResults.push_back(std::unexpected(
                                             platformFailure(PulseAudioError::connectionRefused)));
                                     }
                                     model.failComputerAudio(PulseAudioError::connectionTerminated);
                                     model.failMicrophone(PulseAudioError::connectionTerminated);
                                     // The clock is moved by hand: the five seconds pass within
                                     // this call, and the test looks for the paused phase directly
                                     // afterwards.
                                     fixture.clock.advance(5);
                                 },
                                 microphoneStopped, Track::microphone },
                    NoticeCase { "microphoneDeviceGone",
                                 [](SessionFixture &, SessionModel &model) {
                                     model.failMicrophone(PulseAudioError::noEntity);
                                 },
                                 deviceChanged, std::nullopt },
                    NoticeCase { "deviceChangeToldByTheDesktop",
                                 [](SessionFixture &, SessionModel &model) {
                                     model.pause();
                                     // Set after the pause, so this is the notice left standing
                                     // whatever the pause itself shows.
                                     model.setNotice(AppModel::audioChangedNotice());
                                 },
                                 deviceChanged, std::nullopt },
                    NoticeCase { "sleep",
                                 [](SessionFixture &, SessionModel &model) { model.sleepOrLock(); },
                                 sleepNotice, std::nullopt }),
    CaseName());

TEST(CaptureNotice, staysWhileTheResumeBringsNoAudioBack)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    model->failMicrophone(PulseAudioError::noEntity);
    ASSERT_EQ(model->notice(), deviceChanged);

    // Refusing the start makes the resume end in the failed phase, and no frame comes that could
    // clear the notice.
    fixture.services.capture->startFailure = platformFailure(PulseAudioError::noEntity);
    model->resume();
    SessionFixture::settle();
    EXPECT_EQ(model->phase(), SessionPhase::failed);
    EXPECT_EQ(model->notice(), deviceChanged);
}

TEST(CaptureNotice, otherNoticesStayWhileAudioArrives)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    model->start();
    // Taken as found rather than spelt out, since it matters here that there is one and that
    // frames of both tracks leave it alone.
    const std::optional<QString> started = model->notice();
    ASSERT_TRUE(started);
    deliver(fixture, Track::microphone);
    deliver(fixture, Track::system);
    EXPECT_EQ(model->notice(), started) << "the start's own notice is no capture notice";

    // A capture notice replaced by another notice takes nothing with it.
    model->sleepOrLock();
    // A microphone frame would have cleared the sleep notice this replaces. The text must survive
    // that same frame, so whatever marks a notice as a capture notice has to go when another takes
    // its place.
    model->setNotice(QStringLiteral("Preparation saved on this computer."));
    model->resume();
    SessionFixture::settle();
    deliver(fixture, Track::microphone);
    EXPECT_EQ(model->notice(), QStringLiteral("Preparation saved on this computer."));
}

} // namespace

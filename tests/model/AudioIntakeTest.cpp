/*
 * Hands audio frames to the model through a fake capture and checks what becomes of them: they are
 * counted per track, may refresh that track's meter, may mark speech, and go to the live
 * connection when there is one. Intake sets up a listening model, and results are read right after
 * deliver with no turn of the event loop between. Meter intervals are measured on the frames' own
 * stamps, while speech activity takes the fixture's clock. A frame that does not refresh its meter
 * is not tested for speech either, which ties the two together throughout.
 */
#include "CaseName.h"
#include "ModelFixture.h"

#include "model/AudioLevel.h"

#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The buffer starts uninitialized because the loop writes both bytes of each sample. The level of
// a constant signal is its magnitude over 32768.
QByteArray constantPcm(qint16 sample, int count)
{
    QByteArray pcm(2 * count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(sample, pcm.data() + 2 * i);
    return pcm;
}

// Swings between -32767 and 32767, so the magnitude is the same for each sample and the level is
// 32767/32768 whatever the count.
QByteArray squareWave(int count)
{
    QByteArray pcm(2 * count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        qToLittleEndian<qint16>(i % 2 ? 32767 : -32767, pcm.data() + 2 * i);
    return pcm;
}

// Loud enough to fill the meter and count as speech.
const QByteArray speech = squareWave(480);
// Has a level of about 0.002, which shows as roughly 0.01 on the meter and is below the speech
// threshold.
const QByteArray quiet = constantPcm(66, 480);

// A model that takes frames in: listening, guide hidden, its capture fake at
// hand.
struct Intake {
    explicit Intake(SessionPhase phase = SessionPhase::listening)
        : model(fixture.makeModel()), capture(*fixture.services.capture)
    {
        // Setting the phase may itself be recorded by the spy, so the calls are cleared and a test
        // sees just those its frames cause.
        model->setPhase(phase);
        model->calls.clear();
    }

    // Tests may leave the sequence at 1 for several frames; repeats are counted like other frames.
    void deliver(Track track, double timestamp, QByteArray pcm, quint64 sequence = 1)
    {
        capture.deliver(AudioFrame(track, sequence, timestamp, std::move(pcm)));
    }

    // The order of these members matters: the model is built from the fixture and the reference is
    // taken from its services, and on destruction the model goes before the fixture it uses.
    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model;
    FakeAudioCapture &capture;
};

TEST(AudioIntake, framesCountOnlyWhileThePhaseAcceptsAudio)
{
    for (const SessionPhase phase : allSessionPhases) {
        // A fresh model for each phase, so the counts start from nothing.
        Intake intake(phase);
        // Live mode with a connection meets the other conditions for sending, so the phase alone
        // decides the outcome.
        intake.model->setMode(QStringLiteral("live"));
        const auto live = std::make_shared<FakeLiveSpeech>();
        intake.model->liveSession().setLive(live);

        intake.deliver(Track::microphone, 1000.5, speech);

        const bool accepted = acceptsAudio(phase);
        EXPECT_EQ(intake.model->frames().size(), accepted ? 1u : 0u)
            << toString(phase).toStdString();
        EXPECT_EQ(intake.model->meters().size(), accepted ? 1u : 0u)
            << toString(phase).toStdString();
        EXPECT_EQ(live->sent.size(), accepted ? 1u : 0u) << toString(phase).toStdString();
        // A frame that is turned away must still be taken from the stream, or later frames would
        // wait behind it.
        EXPECT_TRUE(intake.capture.readerWaiting()) << "the consumer keeps reading";
    }
}

TEST(AudioIntake, meterRefreshesAtMostEveryIntervalPerTrack)
{
    Intake intake;
    QSignalSpy metersChanged(intake.model.get(), &AppModel::metersChanged);
    QSignalSpy framesChanged(intake.model.get(), &AppModel::framesChanged);

    intake.deliver(Track::microphone, 1000.00, quiet);
    EXPECT_EQ(metersChanged.count(), 1) << "a track's first frame refreshes its meter";
    // Loud, but 0.05 s after the refresh at 1000.00, so neither the meter nor the speech mark may
    // change.
    intake.deliver(Track::microphone, 1000.05, speech);
    EXPECT_EQ(metersChanged.count(), 1) << "0.05 s later is too soon";
    EXPECT_EQ(intake.model->assistance().lastConversationActivity(),
              -std::numeric_limits<double>::infinity())
        << "a skipped frame never marks speech";
    // The system track has no refresh yet, so the microphone's at 1000.00 does not hold it back.
    intake.deliver(Track::system, 1000.06, speech);
    EXPECT_EQ(metersChanged.count(), 2) << "tracks keep separate intervals";
    // Measured from 1000.00, the last refresh, not from the skipped frame at 1000.05: 0.10 s is
    // enough.
    intake.deliver(Track::microphone, 1000.10, speech);
    EXPECT_EQ(metersChanged.count(), 3);

    EXPECT_EQ(framesChanged.count(), 4) << "every frame is counted";
    EXPECT_EQ(intake.model->frames(),
              (std::map<Track, qint64> { { Track::microphone, 3 }, { Track::system, 1 } }));
    EXPECT_EQ(
        intake.model->liveSession().lastMeterAt(),
        (std::map<Track, double> { { Track::microphone, 1000.10 }, { Track::system, 1000.06 } }));
    EXPECT_DOUBLE_EQ(intake.model->meters().at(Track::microphone), 1.0);
}

// A track's meter, and with it the speech test, waits for a frame more than
// 0.08 s after the one that last refreshed it, whatever the other track does
// in the same batch.
struct RefreshCase {
    std::string name;
    // Since the track's last refresh; none when it has not refreshed yet.
    std::optional<double> since;
    // The other track's first frame comes in the same batch and refreshes.
    bool beside;
    // Whether the microphone's frame is expected to refresh; the other track's result shows in the
    // signal count alone.
    bool refreshes;
};

void PrintTo(const RefreshCase &row, std::ostream *out)
{
    *out << row.name;
}

class MeterRefresh : public testing::TestWithParam<RefreshCase> { };

TEST_P(MeterRefresh, waitsForTheIntervalOfItsOwnTrack)
{
    const RefreshCase &row = GetParam();
    Intake intake;
    constexpr double last = 1000;
    // A quiet first frame refreshes the meter without marking speech, so activity found later
    // comes from the batch.
    if (row.since)
        intake.deliver(Track::microphone, last, quiet);
    intake.model->calls.clear();
    // Moves the clock on so that the time of processing is told apart from the time of the first
    // frame.
    intake.fixture.clock.advance(5);
    const double now = intake.fixture.clock.uptime();
    // Levels run from 0 to 1, so -1 stands for a track that has no meter yet.
    const double before = intake.model->meters().count(Track::microphone)
        ? intake.model->meters().at(Track::microphone)
        : -1;
    QSignalSpy metersChanged(intake.model.get(), &AppModel::metersChanged);

    // A track without a refresh is measured from time 0, so a first frame stamped 1000 is long
    // due.
    const double at = last + row.since.value_or(0);
    std::vector<AudioFrame> batch { AudioFrame(Track::microphone, 2, at, speech) };
    // Quiet, so the system track cannot cause the speech mark or the call checked below.
    if (row.beside)
        batch.emplace_back(Track::system, 1, at, quiet);
    intake.capture.deliver(std::move(batch));

    EXPECT_EQ(intake.model->frames().at(Track::microphone), row.since ? 2 : 1)
        << "every frame is counted";
    EXPECT_EQ(intake.model->meters().count(Track::microphone)
                  ? intake.model->meters().at(Track::microphone)
                  : -1,
              row.refreshes ? 1.0 : before);
    // A skipped frame leaves the stamp alone. If it moved the stamp, a steady run of close frames
    // would put off the next refresh for good.
    EXPECT_EQ(intake.model->liveSession().lastMeterAt().at(Track::microphone),
              row.refreshes ? at : last);
    EXPECT_EQ(intake.model->assistance().lastConversationActivity(),
              row.refreshes ? now : -std::numeric_limits<double>::infinity());
    // The microphone's frame is loud, so whether automatic help is cancelled depends on the
    // refresh alone.
    EXPECT_EQ(intake.model->calls,
              row.refreshes ? std::vector<QString> { QStringLiteral("cancelAutomaticHelp") }
                            : std::vector<QString> {});
    EXPECT_EQ(metersChanged.count(), row.refreshes || row.beside ? 1 : 0)
        << "one change for the batch, whatever it refreshes";
}

// The names go unchanged into the test names, so they are made of letters and digits without
// spaces.
INSTANTIATE_TEST_SUITE_P(
    AudioIntake, MeterRefresh,
    testing::Values(
        RefreshCase { "theFirstFrameOfATrack", std::nullopt, false, true },
        RefreshCase { "aFrameFiveHundredthsAfter", 0.05, false, false },
        RefreshCase { "aFrameFiveHundredthsAfterBesideTheOtherTracksRefresh", 0.05, true, false },
        RefreshCase { "aFrameSevenHundredthsAfterBesideTheOtherTracksRefresh", 0.07, true, false },
        RefreshCase { "aFrameATenthAfter", 0.1, false, true },
        RefreshCase { "aFrameATenthAfterBesideTheOtherTracksRefresh", 0.1, true, true }),
    [](const testing::TestParamInfo<RefreshCase> &info) { return info.param.name; });

// A batch that spans more than the interval refreshes a track on each frame
// the rule lets through, and the meter shows the last of them.
TEST(AudioIntake, aLongBatchRefreshesOnEveryFrameThatIsDue)
{
    Intake intake;
    QSignalSpy metersChanged(intake.model.get(), &AppModel::metersChanged);
    // The frame at 1000.00 refreshes as the track's first, 1000.05 is too soon, and 1000.09 is due
    // again. Its quiet level replaces the full one, yet the listeners hear of one change.
    intake.capture.deliver({ AudioFrame(Track::microphone, 1, 1000.00, speech),
                             AudioFrame(Track::microphone, 2, 1000.05, speech),
                             AudioFrame(Track::microphone, 3, 1000.09, quiet) });
    EXPECT_EQ(metersChanged.count(), 1);
    EXPECT_EQ(intake.model->liveSession().lastMeterAt().at(Track::microphone), 1000.09);
    EXPECT_DOUBLE_EQ(intake.model->meters().at(Track::microphone), 5 * 66 / 32768.0);
    EXPECT_EQ(intake.model->calls, std::vector<QString> { QStringLiteral("cancelAutomaticHelp") })
        << "the first frame was speech";
}

// The two tracks' clocks may lie far apart, and the frames of one batch with
// them: whatever the offset, each track refreshes at its own pace, never
// sooner than the interval and never a batch later than it is due, and a
// batch changes the meters at most once.
TEST(AudioIntake, steadyPairsOfFramesRefreshEachTrackAtItsOwnPace)
{
    // Negative offsets put the system frame before the microphone frame it comes with, although it
    // stands second in the batch.
    for (const double offset : { -0.07, -0.045, -0.01, 0.0, 0.03, 0.045, 0.07 }) {
        Intake intake;
        QSignalSpy metersChanged(intake.model.get(), &AppModel::metersChanged);
        // About 0.0464 s. One period is too short for a refresh and two, 0.0929 s, are enough, so
        // each track is due on every second batch: 30 times in 60.
        constexpr double period = 2048 / 44100.0;
        constexpr int batches = 60;
        std::map<Track, std::vector<double>> refreshed;
        int changing = 0;
        for (int i = 0; i < batches; ++i) {
            // The stamps are copied before and after each batch, and a difference shows which
            // tracks refreshed and when.
            const auto before = intake.model->liveSession().lastMeterAt();
            intake.capture.deliver(
                { AudioFrame(Track::microphone, quint64(i), 1000 + i * period, speech),
                  AudioFrame(Track::system, quint64(i), 1000 + offset + i * period, speech) });
            const auto after = intake.model->liveSession().lastMeterAt();
            // Counts the batch once even if both tracks refreshed, as the signal has to.
            if (after != before)
                ++changing;
            for (const auto &[track, at] : after)
                if (!before.contains(track) || before.at(track) != at)
                    refreshed[track].push_back(at);
        }
        EXPECT_EQ(metersChanged.count(), changing) << "offset " << offset;
        for (const auto &[track, times] : refreshed) {
            ASSERT_GE(times.size(), size_t(batches / 2)) << "offset " << offset;
            for (size_t i = 1; i < times.size(); ++i) {
                EXPECT_GT(times[i] - times[i - 1], 0.08) << "offset " << offset;
                // A due refresh waits at most for the track's next frame, one period on, or about
                // 0.126 s in total. The small extra allows for rounding.
                EXPECT_LE(times[i] - times[i - 1], 0.08 + period + 1e-9) << "offset " << offset;
            }
        }
    }
}

// The capture converts both tracks' buffers together: the frames of one
// batch refresh both meters in one change of the model, so the panel paints
// once for them, and go to the connection in one send, in the order they came.
TEST(AudioIntake, aBatchOfBothTracksChangesTheMetersOnceAndIsSentInOneGo)
{
    Intake intake;
    intake.model->setMode(QStringLiteral("live"));
    const auto live = std::make_shared<FakeLiveSpeech>();
    intake.model->liveSession().setLive(live);
    // Sent stamps are relative to this origin, so the system frame at 1000.01 goes out as 0.01.
    intake.model->liveSession().setCaptureOrigin(1000);
    QSignalSpy metersChanged(intake.model.get(), &AppModel::metersChanged);
    QSignalSpy framesChanged(intake.model.get(), &AppModel::framesChanged);
    const auto batch = [&](double at, quint64 sequence) {
        intake.capture.deliver({ AudioFrame(Track::microphone, sequence, at, speech),
                                 AudioFrame(Track::system, sequence, at + 0.01, quiet) });
    };

    batch(1000.0, 1);
    EXPECT_EQ(metersChanged.count(), 1);
    EXPECT_EQ(framesChanged.count(), 1);
    EXPECT_EQ(intake.model->meters(),
              (std::map<Track, double> { { Track::microphone, 1.0 },
                                         { Track::system, 5 * 66 / 32768.0 } }));
    // sends counts the calls and sent holds the frames, so one call with two frames shows that the
    // batch was not split.
    EXPECT_EQ(live->sends, 1);
    ASSERT_EQ(live->sent.size(), 2u);
    EXPECT_EQ(live->sent[0].track, Track::microphone);
    EXPECT_EQ(live->sent[1].track, Track::system);
    EXPECT_NEAR(live->sent[1].timestamp, 0.01, 1e-9);

    // Both tracks are 0.046 s past their refresh, so the meters rest, but the frames are still
    // counted and sent.
    batch(1000.046, 2);
    EXPECT_EQ(metersChanged.count(), 1) << "no meter is due";
    // Now 0.093 s have passed on both tracks since the first batch.
    batch(1000.093, 3);
    EXPECT_EQ(metersChanged.count(), 2) << "both meters at once";
    EXPECT_EQ(framesChanged.count(), 3);
    EXPECT_EQ(intake.model->frames(),
              (std::map<Track, qint64> { { Track::microphone, 3 }, { Track::system, 3 } }));
    EXPECT_EQ(live->sends, 3);
    EXPECT_EQ(live->sent.size(), 6u);
}

TEST(AudioIntake, exactlyTheIntervalIsNotEnough)
{
    // A track without a refresh counts from time 0.
    Intake intake;
    // Starting from 0 makes the difference exactly the double 0.08. With stamps near 1000 the
    // subtraction would round, and the boundary itself would not be tested.
    intake.deliver(Track::microphone, 0.08, speech);
    EXPECT_TRUE(intake.model->meters().empty());
    EXPECT_EQ(intake.model->frames().at(Track::microphone), 1);
    intake.deliver(Track::microphone, 0.09, speech);
    EXPECT_DOUBLE_EQ(intake.model->meters().at(Track::microphone), 1.0);
}

struct LevelCase {
    const char *name;
    QByteArray pcm;
    // Five times the level, but no more than 1.
    double meter;
    // Decided on the level itself, before it is scaled and capped for the meter.
    bool speech;
};

void PrintTo(const LevelCase &row, std::ostream *out)
{
    *out << row.name;
}

std::vector<LevelCase> levelCases()
{
    // The threshold lies between 393/32768, about 0.01199, and 394/32768, about 0.01202. In the
    // row of three bytes the first two make 16384, a level of 0.5 that fills the meter, and the
    // odd last byte is ignored; its length is given because the text begins with a zero byte.
    // Empty pcm must give 0 rather than divide by a count of zero.
    return {
        { "full scale square wave fills the meter", squareWave(480), 1.0, true },
        { "constant 66 is quiet", constantPcm(66, 480), 5 * 66 / 32768.0, false },
        { "just under the speech threshold", constantPcm(393, 480), 5 * 393 / 32768.0, false },
        { "just over the speech threshold", constantPcm(394, 480), 5 * 394 / 32768.0, true },
        { "three bytes are one sample", QByteArray("\x00\x40\x7f", 3), 1.0, true },
        { "empty pcm is silent", QByteArray(), 0.0, false },
        { "negative full scale", constantPcm(-32768, 10), 1.0, true },
    };
}

class Level : public testing::TestWithParam<LevelCase> { };

TEST_P(Level, setsTheMeterAndMarksSpeechAboveTheThreshold)
{
    const LevelCase &row = GetParam();
    Intake intake;
    intake.fixture.clock.advance(42);
    const double now = intake.fixture.clock.uptime();

    // The track's first frame, stamped well past the interval, so it refreshes in each row and the
    // level alone makes the difference.
    intake.deliver(Track::system, 900, row.pcm);

    EXPECT_NEAR(intake.model->meters().at(Track::system), row.meter, 1e-12);
    EXPECT_EQ(intake.model->assistance().lastConversationActivity(),
              row.speech ? now : -std::numeric_limits<double>::infinity())
        << "activity is the time of processing, not the frame's stamp";
    EXPECT_EQ(intake.model->calls,
              row.speech ? std::vector<QString> { QStringLiteral("cancelAutomaticHelp") }
                         : std::vector<QString> {});
}

INSTANTIATE_TEST_SUITE_P(AudioIntake, Level, testing::ValuesIn(levelCases()), CaseName());

TEST(AudioIntake, rmsOfTheSamples)
{
    // Samples are divided by 32768, so 16384 is exactly 0.5.
    EXPECT_DOUBLE_EQ(AudioLevel::rms(constantPcm(16384, 4)), 0.5);
    EXPECT_DOUBLE_EQ(AudioLevel::rms(squareWave(2)), 32767 / 32768.0);
    EXPECT_NEAR(AudioLevel::rms(constantPcm(66, 100)), 0.002, 0.0001);
}

TEST(AudioIntake, speechLeavesARequestedCheckRunning)
{
    Intake intake;
    // Speech normally cancels automatic help. While an answer check is in progress that call must
    // not come, though the activity is still marked.
    intake.model->setAnswerCheckInProgress(true);
    intake.deliver(Track::system, 1001, speech);
    EXPECT_TRUE(intake.model->calls.empty());
    // Activity starts at minus infinity, so a value above 0 means it was set.
    EXPECT_GT(intake.model->assistance().lastConversationActivity(), 0);
}

TEST(AudioIntake, sendsOnlyInLiveModeWithAConnection)
{
    struct Case {
        const char *name;
        QString mode;
        bool connection;
        bool sent;
    };
    const std::vector<Case> cases {
        { "live mode sends", QStringLiteral("live"), true, true },
        { "a source check never sends", QStringLiteral("capture-check"), true, false },
        { "practice never sends", QStringLiteral("practice"), true, false },
        { "live mode without a connection only meters", QStringLiteral("live"), false, false },
    };
    for (const Case &row : cases) {
        Intake intake;
        intake.model->setMode(row.mode);
        // Made for each row but attached only where the row has a connection, so the sent frames
        // can be read either way.
        const auto live = std::make_shared<FakeLiveSpeech>();
        if (row.connection)
            intake.model->liveSession().setLive(live);

        intake.deliver(Track::microphone, 1000.5, speech);
        // Counting does not depend on the mode or the connection, only sending does.
        EXPECT_EQ(intake.model->frames().at(Track::microphone), 1) << row.name;
        EXPECT_EQ(live->sent.size(), row.sent ? 1u : 0u) << row.name;
    }
}

TEST(AudioIntake, sentFramesCountFromTheCaptureOrigin)
{
    struct Case {
        const char *name;
        double stamp;
        qint64 sampleRate;
        double sentStamp;
    };
    // With the origin at 1000, a stamp of 990 would give -10 and is raised to 0. A frame labelled
    // 48000 leaves labelled 24000 with its samples as they were, not resampled.
    const std::vector<Case> cases {
        { "after the origin", 1012.25, 24000, 12.25 },
        { "at the origin", 1000, 24000, 0 },
        { "before the origin is sent as zero", 990, 24000, 0 },
        { "the sample rate is always 24000", 1001, 48000, 1 },
    };
    for (const Case &row : cases) {
        Intake intake;
        intake.model->setMode(QStringLiteral("live"));
        const auto live = std::make_shared<FakeLiveSpeech>();
        intake.model->liveSession().setLive(live);
        intake.model->liveSession().setCaptureOrigin(1000);

        // The odd sequence 77 shows that the number is passed on rather than counted anew.
        intake.capture.deliver(AudioFrame(Track::system, 77, row.stamp, row.sampleRate, speech));
        ASSERT_EQ(live->sent.size(), 1u) << row.name;
        EXPECT_EQ(live->sent.front(), AudioFrame(Track::system, 77, row.sentStamp, 24000, speech))
            << row.name;
    }
}

TEST(AudioIntake, captureOriginStartsAtTheModelsBuildTime)
{
    ModelFixture fixture;
    // Moved on before the model is built, so the origin cannot be mistaken for the time the
    // fixture was set up.
    fixture.clock.advance(7);
    const auto model = fixture.makeModel();
    EXPECT_EQ(model->liveSession().captureOrigin(), fixture.clock.uptime());
}

TEST(AudioIntake, failedSendShowsItsMessageBeforePausingAndKeepsConsuming)
{
    Intake intake;
    intake.model->setMode(QStringLiteral("live"));
    const auto live = std::make_shared<FakeLiveSpeech>();
    // Makes sending fail with a text of its own, which the user is not shown; the model puts a
    // general message in its place.
    live->failure = QStringLiteral("socket closed");
    intake.model->liveSession().setLive(live);

    intake.deliver(Track::microphone, 1000.5, speech);
    EXPECT_EQ(intake.model->error(), QStringLiteral("Audio upload interrupted. Capture paused."));
    // The spy keeps the error that was set at the moment pause was called. Were the message set
    // after pausing, the two would differ.
    EXPECT_EQ(intake.model->errorAtPause, intake.model->error());
    EXPECT_EQ(
        std::count(intake.model->calls.begin(), intake.model->calls.end(), QStringLiteral("pause")),
        1);

    // The failed frame is not among those sent, so the count after this one is 1.
    live->failure.reset();
    intake.deliver(Track::microphone, 1000.6, speech, 2);
    EXPECT_EQ(live->sent.size(), 1u) << "the consumer is still reading";
}

TEST(AudioIntake, endOfTheStreamEndsTheConsumer)
{
    Intake intake;
    intake.capture.finish();
    // Finishing the stream ends the reading loop, so the frame delivered next is neither taken nor
    // counted.
    EXPECT_FALSE(intake.capture.readerWaiting());
    intake.deliver(Track::microphone, 1000.5, speech);
    EXPECT_TRUE(intake.model->frames().empty());
}

} // namespace

#include "FrameCollector.h"
#include "PrivateSoundServer.h"
#include "ServerControl.h"
#include "SignalAnalysis.h"
#include "SignalPlayer.h"
#include "SoundServer.h"
#include "WholeDisplay.h"

#include "CaseName.h"

#include "capture/audio/AudioCaptureService.h"
#include "capture/audio/PulseDeviceObserver.h"

#include "async/SystemClock.h"

#include "AudioSourceFailure.h"
#include "PulseAudioError.h"

#include <QCoreApplication>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using namespace SignalAnalysis;

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");
// The sink that feeds the fake microphone.
const QString microphoneFeed = QStringLiteral("tesrano_microphone_feed");

// The samples of one track among the frames.
std::vector<qint16> trackSamples(const std::vector<AudioFrame> &frames, Track track)
{
    std::vector<AudioFrame> chosen;
    for (const AudioFrame &frame : frames) {
        if (frame.track == track)
            chosen.push_back(frame);
    }
    return samplesOf(chosen);
}

// How many 0.1 s stretches of the samples hold the tone above the level.
// Stretches stand alone, so a jump in the sound between them does not count
// against the tone.
int toneStretches(const std::vector<qint16> &samples, double frequency, double level)
{
    constexpr std::size_t stretch = 2400;
    int holding = 0;
    for (std::size_t at = 0; at + stretch <= samples.size(); at += stretch)
        holding += toneLevel(std::span(samples).subspan(at, stretch), frequency, 24000) > level;
    return holding;
}

// Each track hears the tone played into its own device, half a second of it
// at least, and the microphone no other. Computer audio is every program's
// playback, so it hears the one playing into the microphone's device too.
::testing::AssertionResult eachTrackHearsItsDevice(AudioCaptureService &service)
{
    FrameCollector collector(service.pipeline().events());
    auto speakerTone = SignalPlayer::playSamples(speakers, sine(440, 0.5, 3, 48000), 48000);
    auto microphoneTone
        = SignalPlayer::playSamples(microphoneFeed, sine(660, 0.5, 3, 48000), 48000);
    const auto heard = [&] {
        const auto frames = collector.frames();
        return toneStretches(trackSamples(frames, Track::system), 440, 0.2) >= 5
            && toneStretches(trackSamples(frames, Track::microphone), 660, 0.2) >= 5;
    };
    const bool both = waitUntil(heard, 10000);
    speakerTone->end();
    microphoneTone->end();
    const auto frames = collector.frames();
    const auto system = trackSamples(frames, Track::system);
    const auto voice = trackSamples(frames, Track::microphone);
    if (!both)
        return ::testing::AssertionFailure()
            << "computer audio carries the speakers in " << toneStretches(system, 440, 0.2)
            << " stretches, the microphone its device in " << toneStretches(voice, 660, 0.2);
    if (const int other = toneStretches(voice, 440, 0.02); other > 0)
        return ::testing::AssertionFailure()
            << "the microphone carries the speakers in " << other << " stretches";
    return ::testing::AssertionSuccess();
}

struct Failures {
    std::vector<AudioSourceFailure> computerAudio;
    std::vector<AudioSourceFailure> microphone;
};

// A capture service on a sound server of the test's own, the failures of
// both tracks kept.
struct OwnServerCapture {
    OwnServerCapture()
    {
        service.onFailure
            = [this](AudioSourceFailure failure) { failures.computerAudio.push_back(failure); };
        service.onMicrophoneFailure
            = [this](AudioSourceFailure failure) { failures.microphone.push_back(failure); };
    }

    PrivateSoundServer server;
    SystemClock clock;
    AudioCaptureService service { clock };
    Failures failures;
};

} // namespace

// A server that goes away takes both tracks' streams with it; each is told,
// and once it is back both record again, on one new connection.
TEST(ServerRestart, bothTracksAreToldAndRecordAgainOnceItIsBack)
{
    OwnServerCapture capture;
    ASSERT_TRUE(capture.server.running());
    AudioCaptureService &service = capture.service;
    Failures &failures = capture.failures;
    ASSERT_TRUE(QCoro::waitFor(
        service.start({ Track::microphone, Track::system }, std::optional(wholeDisplay()))));
    ASSERT_TRUE(eachTrackHearsItsDevice(service));

    sound_server::Outage outage;
    ASSERT_TRUE(outage.began());
    ASSERT_TRUE(
        waitUntil([&] { return !failures.computerAudio.empty() && !failures.microphone.empty(); }));
    const AudioSourceFailure lost { PulseAudioError::domain,
                                    PulseAudioError::connectionTerminated };
    EXPECT_EQ(failures.computerAudio, std::vector { lost });
    EXPECT_EQ(failures.microphone, std::vector { lost });
    EXPECT_TRUE(failures.microphone.front().permitsRetry());

    ASSERT_TRUE(outage.end());
    ASSERT_TRUE(QCoro::waitFor(service.restartComputerAudio(wholeDisplay())));
    const auto microphoneBack = QCoro::waitFor(service.restartMicrophone());
    ASSERT_TRUE(microphoneBack) << errorDescription(microphoneBack.error()).toStdString()
                                << isCancellation(microphoneBack.error());
    EXPECT_TRUE(eachTrackHearsItsDevice(service));
    QCoro::waitFor(service.stop());
    EXPECT_EQ(failures.computerAudio.size(), 1u);
    EXPECT_EQ(failures.microphone.size(), 1u);
}

TEST(ServerRestart, aMicrophoneRestartWhileTheServerIsAwayFailsAndLeavesTheRunToTheNextOne)
{
    OwnServerCapture capture;
    ASSERT_TRUE(capture.server.running());
    AudioCaptureService &service = capture.service;
    Failures &failures = capture.failures;
    ASSERT_TRUE(QCoro::waitFor(service.start({ Track::microphone }, std::nullopt)));
    sound_server::Outage outage;
    ASSERT_TRUE(outage.began());
    ASSERT_TRUE(waitUntil([&] { return !failures.microphone.empty(); }));

    const auto away = QCoro::waitFor(service.restartMicrophone());
    ASSERT_FALSE(away);
    EXPECT_FALSE(isCancellation(away.error()));
    ASSERT_TRUE(outage.end());
    ASSERT_TRUE(QCoro::waitFor(service.restartMicrophone()));
    FrameCollector collector(service.pipeline().events());
    auto tone = SignalPlayer::playSamples(microphoneFeed, sine(660, 0.5, 1, 48000), 48000);
    EXPECT_TRUE(waitForTrack(collector, [](const std::vector<qint16> &samples) {
        return audiblePart(samples).size() > 12000;
    }));
    tone->end();
    QCoro::waitFor(service.stop());
}

namespace {

struct DeviceCase {
    const char *name;
    bool serverRestartedFirst;
};

class MicrophoneDevice : public testing::TestWithParam<DeviceCase> { };

} // namespace

// The recording stays on the device it was asked for: when that device goes,
// it is told as gone, and no other source (such as the speakers' monitor,
// which the server would move it to) is recorded in its place.
TEST_P(MicrophoneDevice, thatGoesIsToldAndNothingElseIsRecorded)
{
    OwnServerCapture capture;
    ASSERT_TRUE(capture.server.running());
    AudioCaptureService &service = capture.service;
    Failures &failures = capture.failures;
    ASSERT_TRUE(QCoro::waitFor(service.start({ Track::microphone }, std::nullopt)));
    if (GetParam().serverRestartedFirst) {
        ASSERT_TRUE(sound_server::restart());
        ASSERT_TRUE(waitUntil([&] { return !failures.microphone.empty(); }));
        ASSERT_TRUE(QCoro::waitFor(service.restartMicrophone()));
        failures.microphone.clear();
    }
    ASSERT_EQ(ServerControl::sourceOutputs().size(), 1);

    auto speakerTone = SignalPlayer::playSamples(speakers, sine(440, 0.5, 30, 48000), 48000);
    FrameCollector collector(service.pipeline().events());
    sound_server::UnpluggedMicrophone unplugged;
    ASSERT_TRUE(unplugged.began());
    ASSERT_TRUE(waitUntil([&] { return !failures.microphone.empty(); }, 15000));
    waitUntil([] { return false; }, 300);
    speakerTone->end();
    const AudioSourceFailure gone { PulseAudioError::domain, PulseAudioError::noEntity };
    EXPECT_EQ(failures.microphone, std::vector { gone });
    EXPECT_TRUE(ServerControl::sourceOutputs().isEmpty());
    EXPECT_LT(rms(trackSamples(collector.frames(), Track::microphone)), 0.01);
    EXPECT_TRUE(failures.computerAudio.empty());
    QCoro::waitFor(service.stop());
}

INSTANTIATE_TEST_SUITE_P(ServerRestart, MicrophoneDevice,
                         testing::Values(DeviceCase { "onTheFirstServer", false },
                                         DeviceCase { "afterTheServerRestarted", true }),
                         CaseName());

namespace {

class DeviceWatch : public testing::TestWithParam<DeviceCase> { };

} // namespace

TEST_P(DeviceWatch, tellsOfTheMicrophoneGone)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    std::atomic<int> changes = 0;
    PulseDeviceObserver observer([&changes] { ++changes; });
    ASSERT_TRUE(observer.start());
    // The watch has read the defaults once the server answered it.
    waitUntil([] { return false; }, 300);
    if (GetParam().serverRestartedFirst) {
        ASSERT_TRUE(sound_server::restart());
        // Back under the same names: no change.
        waitUntil([] { return false; }, 1000);
        EXPECT_EQ(changes, 0);
    }
    sound_server::UnpluggedMicrophone unplugged;
    ASSERT_TRUE(unplugged.began());
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
}

INSTANTIATE_TEST_SUITE_P(ServerRestart, DeviceWatch,
                         testing::Values(DeviceCase { "onTheFirstServer", false },
                                         DeviceCase { "afterTheServerRestarted", true }),
                         CaseName());

namespace {

// The server's index of the device watch's connection, if it has one.
std::optional<QByteArray> watchClient()
{
    QByteArray clients;
    if (!sound_server::pactl({ QStringLiteral("list"), QStringLiteral("clients") }, &clients))
        return std::nullopt;
    // Each client's entry starts "Client #<index>" and lists its properties.
    QByteArray index;
    for (const QByteArray &line : clients.split('\n')) {
        if (line.startsWith("Client #"))
            index = line.mid(8);
        else if (line.trimmed() == "application.name = \"Tesrano device watch\"")
            return index;
    }
    return std::nullopt;
}

bool watchConnected()
{
    return watchClient().has_value();
}

} // namespace

// A watch started while the server is away, as in a login's first moments,
// finds it once it comes and tells of a change of the default from then on.
TEST(DeviceWatchStart, findsAServerThatCameAfterIt)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    std::atomic<int> changes = 0;
    PulseDeviceObserver observer([&changes] { ++changes; });
    sound_server::Outage outage;
    ASSERT_TRUE(outage.began());
    ASSERT_TRUE(observer.start());
    // Away long enough for the watch to try more than once.
    waitUntil([] { return false; }, 1000);
    ASSERT_TRUE(outage.end());
    ASSERT_TRUE(waitUntil(watchConnected, 10000));
    // Its first reading of the defaults follows the connection.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(sound_server::pactl(
        { QStringLiteral("set-default-source"), speakers + QStringLiteral(".monitor") }));
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
}

// Watching closely, as while a session takes audio, the watch makes its
// connection anew under PipeWire, and only then: that alone tells of no
// change, and a change of the default is still told.
TEST(DeviceWatchClosely, renewsItsConnectionUnderPipeWireOnlyAndTellsOfAChange)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    std::atomic<int> changes = 0;
    PulseDeviceObserver observer([&changes] { ++changes; });
    ASSERT_TRUE(observer.start());
    ASSERT_TRUE(waitUntil(watchConnected, 10000));
    const auto first = watchClient();
    // Longer than the renewal's interval, each time.
    waitUntil([] { return false; }, 2500);
    EXPECT_EQ(watchClient(), first) << "renewed while not watching closely";
    observer.watchClosely(true);
    waitUntil([] { return false; }, 4500);
    EXPECT_EQ(changes, 0);
    if (sound_server::kind() == sound_server::Kind::pipeWire)
        EXPECT_NE(watchClient(), first);
    else
        EXPECT_EQ(watchClient(), first) << "renewed under the PulseAudio daemon";

    ASSERT_TRUE(sound_server::pactl(
        { QStringLiteral("set-default-source"), speakers + QStringLiteral(".monitor") }));
    EXPECT_TRUE(waitUntil([&] { return changes > 0; }));
}

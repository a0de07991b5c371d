#include "FrameCollector.h"
#include "PrivateSoundServer.h"
#include "ServerControl.h"
#include "SignalAnalysis.h"
#include "SignalPlayer.h"
#include "SoundServer.h"
#include "StreamWitness.h"
#include "WholeDisplay.h"

#include "capture/audio/AudioCaptureService.h"
#include "capture/audio/PulseConnection.h"
#include "capture/audio/SourceFailureRecord.h"
#include "capture/audio/SystemAudioStream.h"

#include "async/SystemClock.h"

#include "AudioSourceFailure.h"
#include "PulseAudioError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace SignalAnalysis;

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");
// The sink that feeds the fake microphone, a source of its own.
const QString microphoneFeed = QStringLiteral("tesrano_microphone_feed");
const QString microphone = QStringLiteral("tesrano_microphone");

std::expected<void, AudioCaptureFailure> startCapture(AudioCaptureService &service,
                                                      QSet<Track> sources)
{
    return QCoro::waitFor(service.start(sources, wholeDisplay()));
}

// A tone that plays long enough for a test to act on its stream.
std::unique_ptr<SignalPlayer> playForAWhile()
{
    return SignalPlayer::playSamples(speakers, sine(300, 0.1, 30, 48000), 48000);
}

std::shared_ptr<PulseConnection> connectedToServer()
{
    auto connection = PulseConnection::create(QStringLiteral("Tesrano"));
    if (!connection)
        return nullptr;
    QFuture<std::expected<void, PulseError>> connected = (*connection)->connect();
    connected.waitForFinished();
    if (!connected.result())
        return nullptr;
    return *connection;
}

void stopCapture(AudioCaptureService &service)
{
    QCoro::waitFor(service.stop());
}

void expectGaplessFrames(const std::vector<AudioFrame> &frames, Track track)
{
    ASSERT_FALSE(frames.empty());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].track, track);
        EXPECT_EQ(frames[i].sampleRate, 24000);
        EXPECT_EQ(frames[i].pcm.size() % 2, 0);
        if (i > 0) {
            EXPECT_EQ(frames[i].sequence, frames[i - 1].sequence + 1) << "gap after frame " << i;
        }
    }
}

// Plays one second of a 440 Hz sine at half scale into the sink while the
// service captures, and checks that it all came out as the server gave it.
void expectSineCaptured(AudioCaptureService &service, const QString &sink, Track track)
{
    FrameCollector collector(service.pipeline().events());
    // What the source gave, recorded beside the app. A server held up under
    // load gives that to every recording of it: under PipeWire the fake
    // microphone, a loopback that starts with its feed, may miss the start
    // of what is played into it, and a sink may play a late player's tone
    // faster to catch up.
    StreamWitness given(track == Track::microphone ? microphone : sink + QStringLiteral(".monitor"),
                        24000);
    ASSERT_TRUE(given.began());
    auto player = SignalPlayer::playSamples(sink, sine(440, 0.5, 1.0, 48000), 48000);
    ASSERT_TRUE(player->finish());
    ASSERT_TRUE(waitForSilenceAfterSound(collector));
    stopCapture(service);

    const auto frames = collector.frames();
    expectGaplessFrames(frames, track);
    // A pause inside the tone is the tone played late, not samples lost or
    // given twice: a player or a sound server held up for longer than its
    // buffer leaves the sink silent meanwhile, on any recording of it. What
    // is measured is the sound itself, pauses of 10 ms or more left out.
    const auto audible = audiblePart(samplesOf(frames));
    const auto sound = withoutPauses(audible, 240);
    const auto heard = withoutPauses(audiblePart(given.finish()), 240);
    ASSERT_GT(heard.size(), 4800u);
    // Nothing lost at the end. At the start the sound server hands over what
    // a sink mixes only from the moment a recording attaches: the fake
    // microphone (which says what its feed sink plays) misses up to one
    // fragment of new playback, a program's recording up to the moment it is
    // picked up.
    const double missing
        = track == Track::microphone ? 2048.0 / 44100 : sound_server::recordingAttachSeconds();
    EXPECT_GE(double(sound.size()) / 24000,
              std::min(1.0, double(heard.size()) / 24000) - missing - 0.01);
    EXPECT_LE(double(sound.size()) / 24000, 1.01);
    const std::vector<qint16> middle(sound.begin() + 2400, sound.end() - 2400);
    const std::vector<qint16> heardMiddle(heard.begin() + 2400, heard.end() - 2400);
    // What tells a tone played faster (shorter, no pauses) from one with
    // pieces missing (pauses left out): its pitch is the one played, or the
    // one the server gave beside the app.
    const double pitch = frequency(middle, 24000);
    const double givenPitch = frequency(heardMiddle, 24000);
    EXPECT_LT(std::min(std::abs(pitch - 440.0), std::abs(pitch - givenPitch)), 2.0)
        << pitch << " Hz where the server gave " << givenPitch << " Hz; "
        << double(sound.size()) / 24000 << " s of sound after "
        << double(audible.size() - sound.size()) / 24000 << " s of pauses were left out";
    EXPECT_NEAR(rms(middle), 0.5 / std::sqrt(2.0), 0.02);
}

class CaptureServiceTest : public testing::Test {
protected:
    void TearDown() override
    {
        stopCapture(service);
        sound_server::pactl({ QStringLiteral("set-default-sink"), speakers });
    }

    SystemClock clock;
    AudioCaptureService service { clock };
};

} // namespace

TEST_F(CaptureServiceTest, computerAudioIsWhatOtherProgramsPlay)
{
    ASSERT_TRUE(startCapture(service, { Track::system }));
    expectSineCaptured(service, speakers, Track::system);
}

TEST_F(CaptureServiceTest, microphoneComesFromTheDefaultSource)
{
    ASSERT_TRUE(startCapture(service, { Track::microphone }));
    expectSineCaptured(service, microphoneFeed, Track::microphone);
}

// Whatever the server names its default source, a sink's monitor is never
// the microphone: with a microphone there it is what the user's track
// carries, never the speakers, and with none left the start is refused,
// saying so, with nothing recording.
TEST(MicrophoneCapture, aSinksMonitorIsNeverTheMicrophone)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    SystemClock clock;
    AudioCaptureService service { clock };
    ASSERT_TRUE(sound_server::pactl(
        { QStringLiteral("set-default-source"), speakers + QStringLiteral(".monitor") }));
    ASSERT_TRUE(startCapture(service, { Track::microphone }));
    {
        FrameCollector collector(service.pipeline().events());
        ASSERT_TRUE(
            SignalPlayer::playSamples(speakers, sine(440, 0.5, 1.0, 48000), 48000)->finish());
        waitUntil([] { return false; }, 300);
        const auto heard = samplesOf(collector.frames());
        ASSERT_GT(heard.size(), 24000u);
        EXPECT_LT(rms(heard), 0.01) << "the speakers in the user's track";
    }
    expectSineCaptured(service, microphoneFeed, Track::microphone);

    sound_server::UnpluggedMicrophone unplugged;
    ASSERT_TRUE(unplugged.began());
    const auto refused = startCapture(service, { Track::microphone, Track::system });
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), AudioCaptureFailure(CaptureError::microphoneDenied));
    EXPECT_TRUE(ServerControl::sourceOutputs().isEmpty());
}

// What the user is shown as the microphone's device: the one recording, else
// the one a start would take, and none where the server has no microphone.
TEST(MicrophoneCapture, theDeviceIsNamedAsTheServerDescribesIt)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    SystemClock clock;
    AudioCaptureService service { clock };
    using Named = std::expected<std::optional<QString>, AudioCaptureFailure>;
    const QString described = QStringLiteral("Microphone");
    EXPECT_EQ(QCoro::waitFor(service.microphoneDevice()), Named(described));
    ASSERT_TRUE(startCapture(service, { Track::microphone }));
    EXPECT_EQ(QCoro::waitFor(service.microphoneDevice()), Named(described));
    stopCapture(service);
    ASSERT_TRUE(sound_server::pactl(
        { QStringLiteral("set-default-source"), speakers + QStringLiteral(".monitor") }));
    EXPECT_EQ(QCoro::waitFor(service.microphoneDevice()), Named(described));

    sound_server::UnpluggedMicrophone unplugged;
    ASSERT_TRUE(unplugged.began());
    EXPECT_EQ(QCoro::waitFor(service.microphoneDevice()), Named(std::nullopt));
}

namespace {

// The clients on the sound server that own its record streams, one entry per
// stream; the server's own streams ("-") are left out.
std::vector<QString> recordingClients()
{
    QByteArray listing;
    if (!sound_server::pactl(
            { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs") },
            &listing))
        return {};
    std::vector<QString> clients;
    for (const QString &line : QString::fromUtf8(listing).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 2 && fields[2] != u'-')
            clients.push_back(fields[2]);
    }
    return clients;
}

} // namespace

// Every program's recording is made on a connection of its own, as PipeWire
// holds back the third and later recordings of one connection; they all run
// on the thread of the app's one connection, beside the microphone's.
TEST_F(CaptureServiceTest, eachProgramRecordsOnAConnectionOfItsOwn)
{
    auto first = playForAWhile();
    auto second = playForAWhile();
    ASSERT_TRUE(startCapture(service, { Track::microphone, Track::system }));
    ASSERT_TRUE(waitUntil([&] { return service.computerAudioStreamIndexes().size() == 2; }));
    const std::vector<QString> clients = recordingClients();
    first->end();
    second->end();
    ASSERT_EQ(clients.size(), 3u);
    EXPECT_EQ(std::set(clients.begin(), clients.end()).size(), 3u);
}

// Through the whole output, which records playback from its first sample: a
// program's own recording misses what its sink had mixed ahead when the
// recording attached (see ProgramAudioTest).
TEST(WholeOutputCapture, speechIsCapturedWholeAtItsLevel)
{
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("speech.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("espeak-ng"),
                                { QStringLiteral("-w"), path,
                                  QStringLiteral("Tell me about a project you are proud of.") }),
              0);
    // The spoken part of the file, at 24 kHz like the capture, as reference.
    AudioPipeline reference;
    reference.start();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    const int rate = qFromLittleEndian<qint32>(wav.constData() + 24);
    const qsizetype data = wav.indexOf("data");
    ASSERT_GT(data, 0);
    const QByteArray pcm = wav.mid(data + 8, qFromLittleEndian<qint32>(wav.constData() + data + 4));
    reference.submit(std::as_bytes(std::span(pcm.constData(), std::size_t(pcm.size()))),
                     { SampleFormat::signed16, double(rate), 1 }, Track::system, 0);
    while (reference.pending() > 0)
        QThread::msleep(1);
    reference.flush();
    std::vector<AudioFrame> expectedFrames;
    while (auto frame = reference.events().take())
        expectedFrames.push_back(*frame);
    const auto expected = audiblePart(samplesOf(expectedFrames), 0.02);

    SystemClock clock;
    AudioPipeline pipeline;
    pipeline.start();
    const auto connection = connectedToServer();
    ASSERT_TRUE(connection);
    SystemAudioStream stream(pipeline, clock, connection,
                             AudioProcessSelection::fromFilter(wholeDisplay(),
                                                               QCoreApplication::applicationPid(),
                                                               [](qint64) { return QString(); }),
                             true);
    ASSERT_TRUE(QCoro::waitFor(stream.start()));
    // What the speakers sounded, recorded beside the app by the server's own
    // client: a player or a server held up under load leaves a pause in the
    // sink itself, which any recording of it holds, and so must the app's.
    QProcess witness;
    const QString witnessed = directory.filePath(QStringLiteral("witnessed.raw"));
    witness.setStandardOutputFile(witnessed);
    witness.start(QStringLiteral("parec"),
                  { QStringLiteral("--device=") + speakers + QStringLiteral(".monitor"),
                    QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                    QStringLiteral("--rate=24000"), QStringLiteral("--latency-msec=50"),
                    QStringLiteral("--raw") });
    ASSERT_TRUE(witness.waitForStarted());
    ASSERT_TRUE(waitUntil([] { return recordingClients().size() == 2; }));
    FrameCollector collector(pipeline.events());
    ASSERT_TRUE(SignalPlayer::playFile(speakers, path)->finish());
    ASSERT_TRUE(waitForSilenceAfterSound(collector));
    stream.stop();
    pipeline.flush();
    waitUntil([] { return false; }, 200);
    witness.terminate();
    ASSERT_TRUE(witness.waitForFinished());
    const auto frames = collector.frames();
    expectGaplessFrames(frames, Track::system);
    const auto captured = audiblePart(samplesOf(frames), 0.02);
    QFile witnessFile(witnessed);
    ASSERT_TRUE(witnessFile.open(QIODevice::ReadOnly));
    const auto sounded = audiblePart(
        samplesOf({ AudioFrame(Track::system, 0, 0, 24000, witnessFile.readAll()) }), 0.02);
    ASSERT_FALSE(sounded.empty());
    EXPECT_NEAR(double(captured.size()) / 24000, double(sounded.size()) / 24000, 0.03);
    EXPECT_NEAR(rms(captured), rms(expected), 0.1 * rms(expected));
}

TEST_F(CaptureServiceTest, aStreamKilledFromOutsideIsReportedOnceAndRestarts)
{
    struct Case {
        const char *name;
        bool handlerSet;
    };
    for (const Case &each :
         { Case { "with a failure handler", true }, Case { "without a failure handler", false } }) {
        SCOPED_TRACE(each.name);
        std::vector<AudioSourceFailure> reported;
        service.onFailure = nullptr;
        if (each.handlerSet)
            service.onFailure
                = [&reported](AudioSourceFailure failure) { reported.push_back(failure); };
        // Each program's playback has a recording of its own; one is killed.
        auto playing = playForAWhile();
        ASSERT_TRUE(startCapture(service, { Track::system }));
        ASSERT_TRUE(waitUntil([&] { return !service.computerAudioStreamIndexes().empty(); }));
        const unsigned index = service.computerAudioStreamIndexes().front();

        const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
        ASSERT_TRUE(ServerControl::killSourceOutput(index));
        ASSERT_TRUE(waitUntil([&] { return service.sourceFailed(); }));
        waitUntil([] { return false; }, 100);
        playing->end();

        const AudioSourceFailure killed { PulseAudioError::domain, PulseAudioError::killed };
        if (each.handlerSet) {
            EXPECT_EQ(reported, std::vector { killed });
        }
        const QVariantMap record = SourceFailureRecord::read();
        EXPECT_EQ(record.value(QStringLiteral("domain")).toString(),
                  QStringLiteral("org.pulseaudio"));
        EXPECT_EQ(record.value(QStringLiteral("code")).toString(), QStringLiteral("12"));
        const double time = record.value(QStringLiteral("time")).toString().toDouble();
        EXPECT_GE(time, before - 1);
        EXPECT_LE(time, before + 5);
        EXPECT_TRUE(killed.stoppedByUser());

        ASSERT_TRUE(QCoro::waitFor(service.restartComputerAudio(wholeDisplay())));
        EXPECT_FALSE(service.sourceFailed());
        expectSineCaptured(service, speakers, Track::system);
    }
}

// A mixer may end every recording the moment the server lists it, before the
// app has heard that it runs: that is told, once, rather than the program
// going unrecorded unnoticed.
TEST_F(CaptureServiceTest, recordingsKilledAsTheyAppearAreReported)
{
    int reported = 0;
    service.onFailure = [&reported](AudioSourceFailure) { ++reported; };
    auto playing = playForAWhile();
    ServerControl::RecordingKiller killer;
    ASSERT_TRUE(killer.watching());
    ASSERT_TRUE(startCapture(service, { Track::system }));
    ASSERT_TRUE(waitUntil([&] { return service.sourceFailed(); }));
    waitUntil([] { return false; }, 100);
    playing->end();
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(ServerControl::sourceOutputs().isEmpty());
}

// PipeWire announces a stream before it places it on a sink. Its recording
// is made where it is placed, and is the one that stays: the recording a
// mixer lists is the app's, and ending it there is reported.
TEST_F(CaptureServiceTest, aStreamPlacedLateIsRecordedOnceWhereItPlays)
{
    if (sound_server::kind() != sound_server::Kind::pipeWire)
        GTEST_SKIP() << "only PipeWire leaves a stream on no sink";
    auto unplaced = SignalPlayer::playUnplaced(sine(440, 0.5, 30, 48000), 48000);
    ASSERT_TRUE(
        waitUntil([&] { return ServerControl::playbackOf(unplaced->processID()).has_value(); }));
    ASSERT_TRUE(startCapture(service, { Track::system }));
    // The app learns of the stream within the start; it plays nowhere yet.
    EXPECT_FALSE(waitUntil([&] { return !service.computerAudioStreamIndexes().empty(); }, 1000));

    FrameCollector collector(service.pipeline().events());
    ASSERT_TRUE(unplaced->placeOn(speakers));
    ASSERT_TRUE(waitUntil([&] { return !service.computerAudioStreamIndexes().empty(); }));
    const std::vector<unsigned> recording = service.computerAudioStreamIndexes();
    // A tenth of a second of the tone: the recording runs.
    ASSERT_TRUE(waitForTrack(collector, [](const std::vector<qint16> &track) {
        return track.size() >= 2400
            && rms(std::vector<qint16>(track.end() - 2400, track.end())) > 0.3;
    }));
    EXPECT_EQ(service.computerAudioStreamIndexes(), recording);

    ASSERT_TRUE(ServerControl::killSourceOutput(recording.front()));
    EXPECT_TRUE(waitUntil([&] { return service.sourceFailed(); }));
    unplaced->end();
}

// Where the server cannot record single programs, the whole output is the
// default sink's monitor.
TEST(WholeOutputCapture, followsTheDefaultSinkToANewDeviceAndReportsItsLoss)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    SystemClock clock;
    AudioPipeline pipeline;
    pipeline.start();
    const auto connection = connectedToServer();
    ASSERT_TRUE(connection);
    SystemAudioStream stream(pipeline, clock, connection,
                             AudioProcessSelection::fromFilter(wholeDisplay(),
                                                               QCoreApplication::applicationPid(),
                                                               [](qint64) { return QString(); }),
                             true);
    const QString module = sound_server::loadNullSink(QStringLiteral("tesrano_headset"));
    ASSERT_FALSE(module.isEmpty());

    std::vector<AudioSourceFailure> reported;
    stream.onFailure = [&reported](AudioSourceFailure failure) { reported.push_back(failure); };
    ASSERT_TRUE(QCoro::waitFor(stream.start()));
    ASSERT_EQ(stream.indexes().size(), 1u);
    const unsigned first = stream.indexes().front();
    ASSERT_TRUE(sound_server::pactl(
        { QStringLiteral("set-default-sink"), QStringLiteral("tesrano_headset") }));
    // The stream moves: a new stream on the headset's monitor.
    ASSERT_TRUE(waitUntil([&] {
        const auto now = stream.indexes();
        return now.size() == 1 && now.front() != first;
    }));
    {
        FrameCollector collector(pipeline.events());
        ASSERT_TRUE(SignalPlayer::playSamples(QStringLiteral("tesrano_headset"),
                                              sine(440, 0.5, 0.5, 48000), 48000)
                        ->finish());
        ASSERT_TRUE(waitForSilenceAfterSound(collector));
        // A monitor that a recording attaches to misses up to one fragment of
        // new playback (see expectSineCaptured).
        const double heard = double(audiblePart(samplesOf(collector.frames())).size()) / 24000;
        EXPECT_GE(heard, 0.5 - 2048.0 / 44100 - 0.01);
        EXPECT_LE(heard, 0.55);
    }

    // The device goes away: a device gone, which may be retried.
    ASSERT_TRUE(sound_server::pactl({ QStringLiteral("unload-module"), module }));
    // The sanitizers' pass, beside other tests, took over 5 s to hear of it.
    ASSERT_TRUE(waitUntil([&] { return !reported.empty(); }, 15000));
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].domain, QStringLiteral("org.pulseaudio"));
    EXPECT_EQ(reported[0].code, PulseAudioError::noEntity);
    EXPECT_TRUE(reported[0].permitsRetry());
    stream.stop();
    pipeline.stop();
}

TEST_F(CaptureServiceTest, computerAudioWithoutAFilterStopsEverything)
{
    const auto started
        = QCoro::waitFor(service.start({ Track::microphone, Track::system }, std::nullopt));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), AudioCaptureFailure(CaptureError::selectSource));
    EXPECT_TRUE(waitUntil([] { return ServerControl::sourceOutputs().isEmpty(); }));
}

TEST_F(CaptureServiceTest, noSourcesOnlyOpensThePipeline)
{
    ASSERT_TRUE(startCapture(service, {}));
    EXPECT_TRUE(ServerControl::sourceOutputs().isEmpty());
    const float samples[480] = {};
    service.pipeline().submit(std::as_bytes(std::span(samples)),
                              { SampleFormat::float32, 24000, 1 }, Track::microphone, 0);
    EXPECT_TRUE(waitUntil([&] { return service.pipeline().events().unread() == 1; }));
}

TEST_F(CaptureServiceTest, stopWithNothingRunningLeavesThePipelineClosed)
{
    stopCapture(service);
    const float samples[480] = {};
    service.pipeline().submit(std::as_bytes(std::span(samples)),
                              { SampleFormat::float32, 24000, 1 }, Track::microphone, 0);
    service.pipeline().flush();
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(service.pipeline().events().unread(), 0u);
}

TEST_F(CaptureServiceTest, aStopDuringTheStartMakesTheStartStale)
{
    auto starting = service.start({ Track::microphone, Track::system }, wholeDisplay());
    stopCapture(service);
    const auto started = QCoro::waitFor(std::move(starting));
    ASSERT_FALSE(started);
    EXPECT_TRUE(isCancellation(started.error()));
    EXPECT_TRUE(waitUntil([] { return ServerControl::sourceOutputs().isEmpty(); }));
}

TEST_F(CaptureServiceTest, restartWithoutARunIsStale)
{
    const auto restarted = QCoro::waitFor(service.restartComputerAudio(wholeDisplay()));
    ASSERT_FALSE(restarted);
    EXPECT_TRUE(isCancellation(restarted.error()));
    EXPECT_TRUE(ServerControl::sourceOutputs().isEmpty());
}

TEST_F(CaptureServiceTest, setupCheckPassesWithWorkingSources)
{
    EXPECT_TRUE(QCoro::waitFor(service.verifySetup(wholeDisplay())));
    EXPECT_TRUE(waitUntil([] { return ServerControl::sourceOutputs().isEmpty(); }));
}

TEST_F(CaptureServiceTest, setupCheckFailsWhenComputerAudioFailsDuringIt)
{
    int reported = 0;
    service.onFailure = [&reported](AudioSourceFailure) { ++reported; };
    auto playing = playForAWhile();
    // Killed once its recording runs, well within the one-second check.
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [this, &killer] {
        const auto indexes = service.computerAudioStreamIndexes();
        if (!indexes.empty() && ServerControl::killSourceOutput(indexes.front()))
            killer.stop();
    });
    killer.start(20);
    const auto checked = QCoro::waitFor(service.verifySetup(wholeDisplay()));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), AudioCaptureFailure(CaptureError::sourceGone));
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(waitUntil([] { return ServerControl::sourceOutputs().isEmpty(); }));
}

#include "FrameCollector.h"
#include "PrivateSoundServer.h"
#include "ServerControl.h"
#include "SignalAnalysis.h"
#include "SignalPlayer.h"

#include "capture/AudioCaptureService.h"
#include "capture/SourceFailureRecord.h"

#include "async/SystemClock.h"

#include "AudioSourceFailure.h"
#include "PulseAudioError.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace SignalAnalysis;

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");
const QString microphone = QStringLiteral("tesrano_microphone");

std::expected<void, AudioCaptureFailure> startCapture(AudioCaptureService &service,
                                                      QSet<Track> sources)
{
    return QCoro::waitFor(service.start(sources, ContentFilter {}));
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
// service captures, and checks that it all came out unchanged.
void expectSineCaptured(AudioCaptureService &service, const QString &sink, Track track)
{
    FrameCollector collector(service.pipeline().events());
    auto player = SignalPlayer::playSamples(sink, sine(440, 0.5, 1.0, 48000), 48000);
    ASSERT_TRUE(player->finish());
    QThread::msleep(200);
    stopCapture(service);

    const auto frames = collector.frames();
    expectGaplessFrames(frames, track);
    const auto sound = audiblePart(samplesOf(frames));
    // Nothing lost at the end, nothing cut at the start.
    EXPECT_NEAR(double(sound.size()) / 24000, 1.0, 0.03);
    const std::vector<qint16> middle(sound.begin() + 2400, sound.end() - 2400);
    EXPECT_NEAR(frequency(middle, 24000), 440.0, 2.0);
    EXPECT_NEAR(rms(middle), 0.5 / std::sqrt(2.0), 0.02);
}

class CaptureServiceTest : public testing::Test {
protected:
    void TearDown() override
    {
        stopCapture(service);
        ServerControl::pactl({ QStringLiteral("set-default-sink"), speakers });
    }

    SystemClock clock;
    AudioCaptureService service { clock };
};

} // namespace

TEST_F(CaptureServiceTest, computerAudioComesFromTheDefaultSinkMonitor)
{
    ASSERT_TRUE(startCapture(service, { Track::system }));
    expectSineCaptured(service, speakers, Track::system);
}

TEST_F(CaptureServiceTest, microphoneComesFromTheDefaultSource)
{
    ASSERT_TRUE(startCapture(service, { Track::microphone }));
    expectSineCaptured(service, microphone, Track::microphone);
}

TEST_F(CaptureServiceTest, speechIsCapturedWholeAtItsLevel)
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

    ASSERT_TRUE(startCapture(service, { Track::system }));
    FrameCollector collector(service.pipeline().events());
    ASSERT_TRUE(SignalPlayer::playFile(speakers, path)->finish());
    QThread::msleep(200);
    stopCapture(service);
    const auto frames = collector.frames();
    expectGaplessFrames(frames, Track::system);
    const auto captured = audiblePart(samplesOf(frames), 0.02);
    EXPECT_NEAR(double(captured.size()) / 24000, double(expected.size()) / 24000, 0.03);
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
        ASSERT_TRUE(startCapture(service, { Track::system }));
        const auto index = service.computerAudioStreamIndex();
        ASSERT_TRUE(index.has_value());

        const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000;
        ASSERT_TRUE(ServerControl::killSourceOutput(*index));
        ASSERT_TRUE(waitUntil([&] { return service.sourceFailed(); }));
        waitUntil([] { return false; }, 100);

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

        ASSERT_TRUE(QCoro::waitFor(service.restartComputerAudio(ContentFilter {})));
        EXPECT_FALSE(service.sourceFailed());
        expectSineCaptured(service, speakers, Track::system);
    }
}

TEST(CaptureServiceDevices, followsTheDefaultSinkToANewDeviceAndReportsItsLoss)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    SystemClock clock;
    AudioCaptureService service(clock);
    QProcess load;
    load.start(QStringLiteral("pactl"),
               { QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                 QStringLiteral("sink_name=tesrano_headset") });
    ASSERT_TRUE(load.waitForFinished());
    const QString module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(module.isEmpty());

    std::vector<AudioSourceFailure> reported;
    service.onFailure = [&reported](AudioSourceFailure failure) { reported.push_back(failure); };
    ASSERT_TRUE(startCapture(service, { Track::system }));
    const auto first = service.computerAudioStreamIndex();
    ASSERT_TRUE(ServerControl::pactl(
        { QStringLiteral("set-default-sink"), QStringLiteral("tesrano_headset") }));
    // The stream moves: a new stream on the headset's monitor.
    ASSERT_TRUE(waitUntil([&] {
        const auto now = service.computerAudioStreamIndex();
        return now.has_value() && now != first;
    }));
    {
        FrameCollector collector(service.pipeline().events());
        ASSERT_TRUE(SignalPlayer::playSamples(QStringLiteral("tesrano_headset"),
                                              sine(440, 0.5, 0.5, 48000), 48000)
                        ->finish());
        QThread::msleep(200);
        EXPECT_NEAR(double(audiblePart(samplesOf(collector.frames())).size()) / 24000, 0.5, 0.05);
    }

    // The device goes away: a device gone, which may be retried.
    ASSERT_TRUE(ServerControl::pactl({ QStringLiteral("unload-module"), module }));
    ASSERT_TRUE(waitUntil([&] { return !reported.empty(); }));
    waitUntil([] { return false; }, 100);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].domain, QStringLiteral("org.pulseaudio"));
    EXPECT_EQ(reported[0].code, PulseAudioError::noEntity);
    EXPECT_TRUE(reported[0].permitsRetry());
    stopCapture(service);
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
    auto starting = service.start({ Track::microphone, Track::system }, ContentFilter {});
    stopCapture(service);
    const auto started = QCoro::waitFor(std::move(starting));
    ASSERT_FALSE(started);
    EXPECT_TRUE(isCancellation(started.error()));
    EXPECT_TRUE(waitUntil([] { return ServerControl::sourceOutputs().isEmpty(); }));
}

TEST_F(CaptureServiceTest, restartWithoutARunIsStale)
{
    const auto restarted = QCoro::waitFor(service.restartComputerAudio(ContentFilter {}));
    ASSERT_FALSE(restarted);
    EXPECT_TRUE(isCancellation(restarted.error()));
    EXPECT_TRUE(ServerControl::sourceOutputs().isEmpty());
}

TEST_F(CaptureServiceTest, setupCheckPassesWithWorkingSources)
{
    EXPECT_TRUE(QCoro::waitFor(service.verifySetup(ContentFilter {})));
    EXPECT_TRUE(waitUntil([] { return ServerControl::sourceOutputs().isEmpty(); }));
}

TEST_F(CaptureServiceTest, setupCheckFailsWhenComputerAudioFailsDuringIt)
{
    int reported = 0;
    service.onFailure = [&reported](AudioSourceFailure) { ++reported; };
    QTimer::singleShot(300, [this] {
        if (const auto index = service.computerAudioStreamIndex())
            ServerControl::killSourceOutput(*index);
    });
    const auto checked = QCoro::waitFor(service.verifySetup(ContentFilter {}));
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), AudioCaptureFailure(CaptureError::sourceGone));
    EXPECT_EQ(reported, 1);
    EXPECT_TRUE(waitUntil([] { return ServerControl::sourceOutputs().isEmpty(); }));
}

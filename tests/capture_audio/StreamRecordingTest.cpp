#include "PromptSink.h"
#include "ServerControl.h"
#include "SignalPlayer.h"
#include "SoundServer.h"
#include "capture/audio/PulseConnection.h"
#include "capture/audio/PulseRecordStream.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

const QString speakers = QStringLiteral("tesrano_speakers");
const QString headphones = QStringLiteral("tesrano_headphones");

template<typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

bool eventually(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return condition();
}

class StreamRecordingTest : public testing::TestWithParam<bool> { };

} // namespace

// A mixer moves the app's recording of one program to another device: from
// the moment the recording is told as failed it hands over nothing more, so
// no other device's sound reaches the mix while its owner looks again where
// the program plays.
TEST_P(StreamRecordingTest, aRecordingToldFailedHandsOverNothingMore)
{
    const QString module = sound_server::loadNullSink(headphones);
    ASSERT_FALSE(module.isEmpty());
    [&] {
        const PromptSink speakersPrompt(speakers);
        const PromptSink headphonesPrompt(headphones);
        auto recorded = SignalPlayer::playSamples(speakers, sine(440, 0.3, 10, 48000), 48000);
        auto beside = SignalPlayer::playSamples(headphones, sine(1250, 0.3, 10, 48000), 48000);
        ASSERT_TRUE(eventually(
            [&] { return ServerControl::playbackOf(recorded->processID()).has_value(); }));
        const unsigned playback = *ServerControl::playbackOf(recorded->processID());

        auto running = PulseConnection::create(QStringLiteral("Tesrano tests"));
        ASSERT_TRUE(running);
        ASSERT_TRUE(await((*running)->connect()));
        std::shared_ptr<PulseConnection> connection = *running;
        if (GetParam()) {
            auto second = PulseConnection::beside(*running, QStringLiteral("Tesrano tests"));
            ASSERT_TRUE(second);
            ASSERT_TRUE(await((*second)->connect()));
            connection = *second;
        }
        PulseRecordStream stream(
            connection,
            { speakers + QStringLiteral(".monitor"), 48000, 2, 480, false, playback, false });
        std::atomic<int> delivered = 0;
        std::atomic<int> deliveredAfterFailure = 0;
        std::atomic<bool> failed = false;
        ASSERT_TRUE(await(stream.start(
            [&](std::span<const std::byte>) {
                ++delivered;
                if (failed)
                    ++deliveredAfterFailure;
            },
            [&](PulseError) { failed = true; })));
        ASSERT_TRUE(eventually([&] { return delivered > 5; }));

        const auto recording = stream.index();
        ASSERT_TRUE(recording.has_value());
        const auto source = ServerControl::sourceOfRecording(*recording);
        if (!sound_server::pactl({ QStringLiteral("move-source-output"),
                                   QString::number(*recording),
                                   headphones + QStringLiteral(".monitor") })) {
            stream.stop();
            recorded->end();
            beside->end();
            GTEST_SKIP() << "this server keeps a recording of one program where it is";
        }
        // PipeWire's session manager makes the move after the mixer's call
        // returns: a recording left where it was is the server's doing, one
        // moved and not told the stream's.
        ASSERT_TRUE(eventually([&] {
            return failed || ServerControl::sourceOfRecording(*recording) != source;
        })) << "the server left the recording on its source";
        EXPECT_TRUE(eventually([&] { return failed.load(); }))
            << "the server moved the recording and it was not told";
        // The owner answers within a few milliseconds; this waits far longer.
        QThread::msleep(300);
        stream.stop();
        EXPECT_EQ(deliveredAfterFailure, 0);
        recorded->end();
        beside->end();
    }();
    sound_server::pactl({ QStringLiteral("unload-module"), module });
}

INSTANTIATE_TEST_SUITE_P(Connections, StreamRecordingTest, testing::Bool(), [](const auto &info) {
    return info.param ? "onAConnectionBesideAnother" : "onTheAppsConnection";
});

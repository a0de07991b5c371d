/*
 * Exercises the connection, record streams and device choice of the audio layer against a running
 * sound server, with real players and pactl changes as input. Each test opens its own connection
 * and blocks on the futures it returns, while events and samples arrive on the server's thread and
 * are gathered under a mutex or in atomics. What arrives at no fixed moment is polled for with a
 * deadline. Most tests share one server and expect its usual default devices, so a test that
 * changes them either puts them back or runs a private server.
 */
#include "PrivateSoundServer.h"
#include "ServerControl.h"
#include "SignalPlayer.h"
#include "SoundServer.h"
#include "capture/audio/PulseConnection.h"
#include "capture/audio/PulseDevices.h"
#include "capture/audio/PulseLock.h"
#include "capture/audio/PulseRecordStream.h"

#include <QThread>

#include <gtest/gtest.h>
#include <pulse/def.h>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The devices the server has to offer before a test starts. The monitor's name is the sink's name
// with ".monitor" added, the way PulseAudio names it.
const QString speakers = QStringLiteral("tesrano_speakers");
const QString speakersMonitor = QStringLiteral("tesrano_speakers.monitor");
const QString microphone = QStringLiteral("tesrano_microphone");
const QString microphoneFeed = QStringLiteral("tesrano_microphone_feed");

// Blocks the calling thread without running its event loop, so the future has to be finished from
// another thread. It must not be called while holding the mainloop's lock, which that thread needs
// to make progress.
template<typename T> T await(QFuture<T> future)
{
    future.waitForFinished();
    return future.result();
}

// Returns null both when the connection can't be created and when the server refuses it, so a test
// checks the pointer once before using it.
std::shared_ptr<PulseConnection> connected()
{
    auto connection = PulseConnection::create(QStringLiteral("Tesrano tests"));
    if (!connection)
        return nullptr;
    if (!await((*connection)->connect()))
        return nullptr;
    return *connection;
}

// Collects what a record stream delivers, from the server's thread.
struct Recording {
    // Guards samples and largestChunk, which the server's thread writes while the test reads. The
    // two failure fields are atomics and need no lock.
    std::mutex lock;
    std::vector<float> samples;
    std::size_t largestChunk = 0;
    std::atomic<int> failures = 0;
    std::atomic<int> lastFailure = 0;

    PulseRecordStream::Samples samplesHandler()
    {
        return [this](std::span<const std::byte> bytes) {
            // The bytes are taken as 32-bit floats with the channels interleaved, so a chunk of
            // 2048 bytes adds 512 values, or 256 frames in stereo.
            const auto *values = reinterpret_cast<const float *>(bytes.data());
            std::lock_guard guard(lock);
            largestChunk = std::max(largestChunk, bytes.size());
            samples.insert(samples.end(), values, values + bytes.size() / sizeof(float));
        };
    }
    PulseRecordStream::Failure failureHandler()
    {
        return [this](PulseError error) {
            // The code is stored before the count goes up, so a test that has seen failures above
            // zero also reads the code belonging to it.
            lastFailure = error.code;
            ++failures;
        };
    }
    // The largest absolute value over all channels so far, and 0 while nothing has arrived, so it
    // can be polled from the start.
    float peak()
    {
        std::lock_guard guard(lock);
        float result = 0;
        for (float value : samples)
            result = std::max(result, std::abs(value));
        return result;
    }
};

// Checks every 10 ms, which makes 500 sleeps at the default timeout. Time spent inside the
// predicate isn't counted, so one that waits for the server can stretch the total.
template<typename Predicate> bool eventually(Predicate predicate, int timeoutMs = 5000)
{
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        if (predicate())
            return true;
        QThread::msleep(10);
    }
    // One last look after the final sleep, which also gives a timeout of 0 a single check.
    return predicate();
}

} // namespace

TEST(PulseConnection, reportsTheDefaultDevicesOfTheServer)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    const auto server = await(connection->serverInfo());
    ASSERT_TRUE(server);
    EXPECT_EQ(server->defaultSink, speakers);
    EXPECT_EQ(server->defaultSource, microphone);

    const auto sink = await(connection->sinkInfo(speakers));
    ASSERT_TRUE(sink);
    EXPECT_EQ(sink->monitorSource, speakersMonitor);
    EXPECT_GT(sink->sampleRate, 0);
    EXPECT_GT(sink->channels, 0);
}

TEST(PulseConnection, unknownDevicesAreNoEntityErrors)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    EXPECT_EQ(await(connection->sinkInfo(QStringLiteral("no_such_sink"))).error().code,
              PA_ERR_NOENTITY);
    EXPECT_EQ(await(connection->sourceInfo(QStringLiteral("no_such_source"))).error().code,
              PA_ERR_NOENTITY);
}

TEST(PulseConnection, requestsPendingWhenTheConnectionEndsStillGetAnAnswer)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    // Left unanswered on purpose: the next line gives up the test's reference to the connection
    // while the request may still be under way.
    auto pending = connection->serverInfo();
    connection.reset();
    pending.waitForFinished();
    // Whether the future holds a reply or an error depends on how fast the server was, so its
    // result isn't looked at. What counts is that the wait above returns.
    EXPECT_TRUE(pending.isFinished());
}

TEST(PulseConnection, followsChangesOfTheDefaultSink)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    std::atomic<int> changes = 0;
    // Watching starts before the default is changed, otherwise the event could pass unseen.
    connection->watchEvents([&changes](PulseEvent event) {
        if (event.kind == PulseEvent::Kind::server)
            ++changes;
    });
    ASSERT_TRUE(sound_server::pactl({ QStringLiteral("set-default-sink"), microphoneFeed }));
    EXPECT_TRUE(eventually([&] { return changes > 0; }));
    // The event carries no name, so the new default is read back with a fresh request.
    EXPECT_EQ(await(connection->serverInfo())->defaultSink, microphoneFeed);
    // Other tests on the same server expect the speakers as the default sink.
    ASSERT_TRUE(sound_server::pactl({ QStringLiteral("set-default-sink"), speakers }));
    // The handler refers to changes, which is destroyed before connection, so it is taken off
    // first.
    connection->watchEvents(nullptr);
}

TEST(PulseConnection, tellsWhichProgramPlaysEachPlaybackStream)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    std::mutex lock;
    std::vector<PulseEvent> events;
    connection->watchEvents([&](PulseEvent event) {
        std::lock_guard guard(lock);
        events.push_back(event);
    });
    auto player = SignalPlayer::playSamples(speakers, sine(440, 0.5, 0.5, 48000), 48000);
    // The index of the first new playback stream, or nothing yet. The lock is taken anew on each
    // call, so the server's thread can add events between polls.
    const auto appeared = [&]() -> std::optional<unsigned> {
        std::lock_guard guard(lock);
        for (const PulseEvent &event : events) {
            if (event.kind == PulseEvent::Kind::playbackNew)
                return event.index;
        }
        return std::nullopt;
    };
    // From here on appeared() holds a value, which the lambda below relies on when it dereferences
    // it.
    ASSERT_TRUE(eventually([&] { return appeared().has_value(); }));
    // PipeWire tells of a new stream before it links it to its sink; the
    // sink comes with a change that follows.
    const unsigned sink = await(connection->sinkInfo(speakers))->index;
    std::expected<PulsePlaybackInfo, PulseError> playing;
    EXPECT_TRUE(eventually([&] {
        // Each poll overwrites playing, so the checks after the loop see the last answer, the one
        // that already names the sink.
        playing = await(connection->playbackStream(*appeared()));
        return playing && playing->sink == sink;
    }));
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->processID, player->processID());
    EXPECT_EQ(playing->binary, QStringLiteral("pacat"));
    EXPECT_EQ(playing->sink, sink);
    const auto all = await(connection->playbackStreams());
    ASSERT_TRUE(all);
    // The full listing and the request for a single stream have to agree on the index.
    EXPECT_TRUE(std::ranges::any_of(
        *all, [&](const PulsePlaybackInfo &each) { return each.index == playing->index; }));

    ASSERT_TRUE(player->finish());
    // Compares the index as well as the kind, since some other stream on the server may end at the
    // same time.
    EXPECT_TRUE(eventually([&] {
        std::lock_guard guard(lock);
        return std::ranges::any_of(events, [&](const PulseEvent &event) {
            return event.kind == PulseEvent::Kind::playbackRemoved && event.index == playing->index;
        });
    }));
    EXPECT_EQ(await(connection->playbackStream(playing->index)).error().code, PA_ERR_NOENTITY);
    connection->watchEvents(nullptr);
}

TEST(PulseRecordStream, recordsWhatIsPlayedInSmallFragments)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    const auto sink = await(connection->sinkInfo(speakers));
    ASSERT_TRUE(sink);
    // The rate and channel count are the sink's own, so the samples are recorded in the layout the
    // sink plays them in.
    PulseRecordStream stream(
        connection,
        { speakersMonitor, sink->sampleRate, sink->channels, 2048, true, std::nullopt });
    Recording recording;
    ASSERT_TRUE(await(stream.start(recording.samplesHandler(), recording.failureHandler())));
    EXPECT_TRUE(stream.index().has_value());

    auto player = SignalPlayer::playSamples(speakers, sine(440, 0.5, 0.5, 48000), 48000);
    ASSERT_TRUE(player->finish());
    EXPECT_TRUE(eventually([&] { return recording.peak() > 0.4f; }));
    // The tone has an amplitude of 0.5, so a peak between 0.4 and 0.6 shows it came through at its
    // own level, neither faded nor doubled.
    EXPECT_LT(recording.peak(), 0.6f);
    // Fragments of tens of milliseconds, not the server's default of seconds.
    const double seconds
        = double(recording.largestChunk) / sizeof(float) / sink->channels / sink->sampleRate;
    // At 48000 Hz in stereo, 0.1 s is 4800 frames of 8 bytes, so the largest chunk has to stay
    // below 38400 bytes.
    EXPECT_LT(seconds, 0.1);
    stream.stop();
    // Stopping a stream on request isn't reported as a failure.
    EXPECT_EQ(recording.failures, 0);
}

TEST(PulseRecordStream, aStreamKilledFromOutsideReportsOnce)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    PulseRecordStream stream(connection, { speakersMonitor, 48000, 2, 2048, true, std::nullopt });
    Recording recording;
    ASSERT_TRUE(await(stream.start(recording.samplesHandler(), recording.failureHandler())));
    const auto index = stream.index();
    ASSERT_TRUE(index.has_value());
    // The kill comes over a second connection, so this stream learns of it from the server alone.
    ASSERT_TRUE(ServerControl::killSourceOutput(*index));
    EXPECT_TRUE(eventually([&] { return recording.failures > 0; }));
    // Gives a second report time to arrive, which the exact count below would then reveal.
    QThread::msleep(50);
    EXPECT_EQ(recording.failures, 1);
    EXPECT_EQ(recording.lastFailure, PA_ERR_KILLED);
}

TEST(PulseRecordStream, startFailsForAMissingSource)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    PulseRecordStream stream(
        connection, { QStringLiteral("no_such.monitor"), 48000, 2, 2048, true, std::nullopt });
    Recording recording;
    const auto started
        = await(stream.start(recording.samplesHandler(), recording.failureHandler()));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().code, PA_ERR_NOENTITY);
}

TEST(PulseRecordStream, stopWhileStartingEndsTheStart)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    PulseRecordStream stream(connection, { speakersMonitor, 48000, 2, 2048, true, std::nullopt });
    Recording recording;
    // Declared outside the block so that it is awaited after the lock is released. Waiting inside
    // would hold up the server's thread.
    QFuture<std::expected<void, PulseError>> starting;
    {
        // The server's thread could make the stream ready between the two
        // calls, which ends the start before the stop: holding its lock
        // (which nests) keeps the stream starting until the stop.
        PulseLock held(connection->mainloop());
        starting = stream.start(recording.samplesHandler(), recording.failureHandler());
        stream.stop();
    }
    EXPECT_FALSE(await(starting));
}

TEST(PulseDevices, theComputerAudioIsTheMonitorOfASinkAndNothingElse)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    const auto monitor = QCoro::waitFor(PulseDevices::sinkMonitor(connection, speakers));
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->name, speakersMonitor);
    // No sink, no monitor: an error, never some other source standing in.
    for (const QString &sink : { QStringLiteral("no_such_sink"), QString() }) {
        // An empty name is answered like an unknown one, not with the monitor of the default sink.
        const auto missing = QCoro::waitFor(PulseDevices::sinkMonitor(connection, sink));
        ASSERT_FALSE(missing) << sink.toStdString();
        EXPECT_EQ(missing.error().code, PA_ERR_NOENTITY);
    }
}

TEST(PulseDevices, theMicrophoneIsTheDefaultSource)
{
    auto connection = connected();
    ASSERT_TRUE(connection);
    const auto source = QCoro::waitFor(PulseDevices::microphone(connection));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->name, microphone);
    EXPECT_EQ(source->description, QStringLiteral("Microphone"));
    EXPECT_FALSE(source->monitorOfSink);
    EXPECT_GT(source->sampleRate, 0);
    EXPECT_GT(source->channels, 0);
}

// Where the server names a sink's monitor its default source, as it does once
// the last microphone went away, the microphone is still a source of its own:
// the one recorded before while it is there, else the first the server lists,
// and with none left there is none.
TEST(PulseDevices, theMicrophoneIsNeverASinksMonitor)
{
    // This test changes the default source, loads a module and takes the microphone away, so it
    // does that on a server of its own.
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    auto connection = connected();
    ASSERT_TRUE(connection);
    // Turns either outcome into text, a source's name or "error" and its code, so that each case
    // below is one comparison.
    const auto chosen = [&](const QString &previous) {
        const auto source = QCoro::waitFor(PulseDevices::microphone(connection, previous));
        return source ? source->name : QStringLiteral("error %1").arg(source.error().code);
    };
    const QString headset = QStringLiteral("tesrano_headset");
    QByteArray module;
    // The headset takes its sound from the speakers' monitor but is a source in its own right, so
    // it may be chosen where the monitor may not.
    ASSERT_TRUE(sound_server::pactl(
        { QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
          QStringLiteral("source_name=") + headset, QStringLiteral("master=") + speakersMonitor },
        &module));
    ASSERT_TRUE(eventually([&] { return await(connection->sourceInfo(headset)).has_value(); }));
    // The default is still the microphone here, and it wins over the source recorded before.
    EXPECT_EQ(chosen(headset), microphone) << "a default of its own is taken";

    ASSERT_TRUE(sound_server::pactl({ QStringLiteral("set-default-source"), speakersMonitor }));
    // The choice depends on the default the server reports, so the cases below wait until it names
    // the monitor.
    ASSERT_TRUE(eventually(
        [&] { return await(connection->serverInfo())->defaultSource == speakersMonitor; }));
    EXPECT_EQ(chosen(headset), headset) << "the one recorded before";
    EXPECT_EQ(chosen(microphone), microphone) << "the one recorded before";
    EXPECT_EQ(chosen(QString()), microphone) << "the first listed";
    EXPECT_EQ(chosen(QStringLiteral("unplugged_device")), microphone) << "the first listed";
    EXPECT_EQ(chosen(speakersMonitor), microphone) << "a monitor recorded before";

    sound_server::UnpluggedMicrophone unplugged;
    ASSERT_TRUE(unplugged.began());
    // The microphone was recorded before but is gone, so the choice falls to the headset.
    EXPECT_EQ(chosen(microphone), headset) << "the only one left";
    ASSERT_TRUE(sound_server::pactl(
        { QStringLiteral("unload-module"), QStringLiteral("module-remap-source") }));
    // With the headset gone too, only monitors remain, and the next line expects an error instead
    // of one of them.
    ASSERT_TRUE(eventually([&] { return !await(connection->sourceInfo(headset)).has_value(); }));
    EXPECT_EQ(chosen(microphone), QStringLiteral("error %1").arg(PA_ERR_NOENTITY));
}

/*
 * Runs a LiveGateway against a fake backend over a real connection and checks what crosses it:
 * audio, pause, resume and stop going out, events and breaks coming back. A test usually takes a
 * connected gateway and its server end from ready(), wraps a gateway task in Running, and turns
 * the event loop with settle until a condition holds, or with idle to show that nothing more
 * comes. The fixture collects what the gateway reports in events and failures. Gateway timeouts
 * follow the virtual clock, which the tests advance by hand, while settle and idle measure real
 * time.
 */
#include "CaseName.h"
#include "LiveGatewayFixture.h"

#include <QFile>
#include <QJsonArray>

namespace {

using ::PrintTo;

// Makes a ramp of 16-bit samples that depends on the seed. The sum is taken modulo 65536 and
// shifted down by 32768 so that it fits qint16; a negative sum would leave that range. Seed 0
// starts -32768, -32731, -32694, and seed 1 starts at -31759.
QByteArray samples(int count, int seed)
{
    QByteArray pcm;
    for (int i = 0; i < count; ++i) {
        const qint16 value = qint16((i * 37 + seed * 1009) % 65536 - 32768);
        // Low byte first. The masks also strip the sign bits a negative value gains when it is
        // widened to int: -32768 becomes the bytes 00 80.
        pcm.append(char(value & 0xff));
        pcm.append(char((value >> 8) & 0xff));
    }
    return pcm;
}

// The sequence is the seed, moved by 100 for the system track, so frames with the same sequence on
// both tracks carry different samples and a mix-up shows in the pcm. Microphone 1 uses seed 1 and
// system 1 uses seed 101; sequences of 100 and more on the microphone would repeat system samples.
AudioFrame frame(Track track, quint64 sequence, double timestamp)
{
    return AudioFrame(track, sequence, timestamp,
                      samples(480, int(sequence) + (track == Track::system ? 100 : 0)));
}

// True means the send completed with a value, not that the server got the frame: a frame dropped
// outside streaming gives true as well.
bool sent(LiveGateway &gateway, AudioFrame audio)
{
    std::vector<AudioFrame> frames;
    frames.push_back(std::move(audio));
    const auto sending = Running(gateway.send(std::move(frames)));
    // finish() has to come first, because result() dereferences an optional that is empty until
    // the task is done.
    return sending.finish() && sending.result().has_value();
}

// The bytes that have reached the backend's end of its connections and wait
// there to be read, as the kernel counts them.
qint64 unreadAtBackend(quint16 port)
{
    // Asking the kernel needs no turn of the event loop, so measuring does not itself let the
    // backend read. Where the table cannot be opened the result is -1, which fails a comparison
    // with 0 instead of passing as an empty queue.
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    // The table writes a port as four uppercase hex digits after a colon, so 8080 is looked up as
    // ":1F90" and 80 as ":0050".
    const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    qint64 unread = 0;
    for (const QByteArray &line : table.readAll().split('\n')) {
        // sl, local address, remote address, state, queued to send:unread.
        const QList<QByteArray> fields = line.simplified().split(' ');
        // State 01 is an established connection. The listening socket has the same local port, but
        // its queue field counts waiting connections rather than bytes. The size check skips the
        // empty piece after the last newline, and the heading line fails the state test.
        const bool established = fields.size() > 4 && fields[3] == "01";
        // On loopback both ends of a connection are listed. Matching the local address picks the
        // backend's end; the gateway's end has this port in its remote address.
        if (established && fields[1].endsWith(local))
            unread += fields[4].split(':').value(1).toLongLong(nullptr, 16);
    }
    return unread;
}

TEST_F(LiveGatewayTest, audioFramesArriveInOrderWithTrackSequenceAndSamples)
{
    auto [gateway, server] = ready();
    ASSERT_TRUE(server);
    // Sequences count separately per track, so 0 and 1 occur on both. The last timestamp has
    // enough digits to show a loss of precision on the way through JSON.
    const QList<AudioFrame> frames {
        frame(Track::microphone, 0, 0.0),
        frame(Track::system, 0, 0.0125),
        frame(Track::microphone, 1, 0.02),
        frame(Track::system, 1, 0.0325),
        frame(Track::microphone, 2, 1234.5678901234),
    };
    for (const auto &audio : frames)
        ASSERT_TRUE(sent(*gateway, audio));
    ASSERT_TRUE(settle([&] { return received(server, "audio").size() == frames.size(); }));
    const auto audio = received(server, "audio");
    for (qsizetype i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject &message = audio.at(i);
        // QJsonObject returns its keys sorted, so the comparison does not depend on the order they
        // were written in, and an additional key fails it as much as a missing one.
        EXPECT_EQ(message.keys(),
                  (QStringList { "pcm", "sequence", "timestamp", "track", "type" }));
        EXPECT_EQ(message.value("track").toString(), toString(frames.at(i).track));
        EXPECT_EQ(message.value("sequence").toInteger(), qint64(frames.at(i).sequence));
        EXPECT_EQ(message.value("timestamp").toDouble(), frames.at(i).timestamp);
        // With this option a stray character makes the decoding fail and yield an empty array,
        // where the default would skip it and might still match.
        EXPECT_EQ(QByteArray::fromBase64(message.value("pcm").toString().toLatin1(),
                                         QByteArray::AbortOnBase64DecodingErrors),
                  frames.at(i).pcm);
    }
    // Takes in the messages before the audio too, not just the five frames.
    for (const auto &message : server->received())
        EXPECT_TRUE(message.binary) << "client messages go as binary messages";
}

// The frames the capture converted together leave in one write, made before
// their send returns rather than in a later pass of the event loop, each
// still a message of its own in their order.
TEST_F(LiveGatewayTest, aBatchOfFramesIsOnTheWireWhenItsSendReturns)
{
    auto [gateway, server] = ready();
    ASSERT_TRUE(server);
    // Gives the server time to read what is left of connecting, so the count starts from zero and
    // the bytes found later belong to the batch.
    idle(50);
    ASSERT_EQ(unreadAtBackend(backend.port()), 0);
    const std::vector<AudioFrame> batch { frame(Track::microphone, 4, 0.2),
                                          frame(Track::system, 4, 0.21),
                                          frame(Track::microphone, 5, 0.25) };

    // The task runs at once, up to its first suspension. Nothing from here to the count below may
    // turn the event loop, or the backend could read the bytes before they are counted.
    const auto sending = Running(gateway->send(batch));
    ASSERT_TRUE(sending.done()) << "the connection is open: nothing to wait for";
    EXPECT_TRUE(sending.result().has_value());
    // Three frames of 480 two-byte samples are 2880 bytes, which base64 turns into 3840. The JSON
    // around them adds more, so a total above 3840 needs all three messages to have been written.
    EXPECT_GT(unreadAtBackend(backend.port()), 3 * 2 * 480 * 4 / 3)
        << "the three messages wait at the backend before the event loop ran";

    ASSERT_TRUE(settle([&] { return received(server, "audio").size() == 3; }));
    const auto audio = received(server, "audio");
    for (qsizetype i = 0; i < audio.size(); ++i) {
        SCOPED_TRACE(i);
        const AudioFrame &expected = batch.at(std::size_t(i));
        EXPECT_EQ(audio.at(i).value("track").toString(), toString(expected.track));
        EXPECT_EQ(audio.at(i).value("sequence").toInteger(), qint64(expected.sequence));
        EXPECT_EQ(audio.at(i).value("timestamp").toDouble(), expected.timestamp);
        EXPECT_EQ(QByteArray::fromBase64(audio.at(i).value("pcm").toString().toLatin1()),
                  expected.pcm);
    }
}

// A dropped frame is not an error for the sender. Of the sequences 0 to 3, sent before connecting,
// while streaming, while paused and after stopping, just 1 may arrive.
TEST_F(LiveGatewayTest, framesOutsideStreamingAreDroppedWithoutFailing)
{
    auto gateway = makeGateway();
    EXPECT_TRUE(sent(*gateway, frame(Track::microphone, 0, 0))) << "before connect";
    const auto connecting = startConnect(*gateway);
    ASSERT_TRUE(connecting.finish());
    FakeLiveConnection *server = backend.lastLiveConnection();
    ASSERT_TRUE(sent(*gateway, frame(Track::microphone, 1, 0.02)));
    Running<void>(gateway->pause()).finish();
    EXPECT_TRUE(sent(*gateway, frame(Track::microphone, 2, 0.04))) << "while paused";
    Running<void>(gateway->stop()).finish();
    EXPECT_TRUE(sent(*gateway, frame(Track::microphone, 3, 0.06))) << "after stop";
    // Leaves time for a frame that should have been dropped to reach the server, since the check
    // below is on what is absent.
    idle(50);
    const auto audio = received(server, "audio");
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio.first().value("sequence").toInteger(), 1);
}

TEST_F(LiveGatewayTest, pauseAndResumeWaitForTheSecondReady)
{
    auto [gateway, server] = ready();
    ASSERT_TRUE(server);
    Running<void>(gateway->pause()).finish();
    EXPECT_FALSE(gateway->accepting());
    ASSERT_TRUE(settle([&] { return received(server, "pause").size() == 1; }));

    // The resume task ends when the server's second ready has come in, which is why the received
    // resume message can be checked below without another settle.
    const auto resuming = Running(gateway->resume());
    ASSERT_TRUE(resuming.finish());
    ASSERT_TRUE(resuming.result().has_value());
    EXPECT_TRUE(gateway->accepting());
    EXPECT_EQ(received(server, "resume").size(), 1);
    // The second ready is also delivered to the owner as an event of its own.
    EXPECT_EQ(eventTypes(), (QStringList { "ready", "ready" }));

    ASSERT_TRUE(sent(*gateway, frame(Track::system, 9, 3.5)));
    ASSERT_TRUE(settle([&] { return received(server, "audio").size() == 1; }));
}

TEST_F(LiveGatewayTest, resumeWithoutSecondReadyTimesOut)
{
    backend.liveBehaviour().readyOnResume = false;
    auto [gateway, server] = ready();
    Running<void>(gateway->pause()).finish();
    const auto resuming = Running(gateway->resume());
    // The clock may move only once the gateway is waiting for the answer. Advanced earlier, the
    // time would not count towards the timeout.
    ASSERT_TRUE(settle([&] { return received(server, "resume").size() == 1; }));
    // The two steps add up to exactly the timeout: half a second before it the task must still be
    // pending, and the last half second must end it.
    clock.advance(LiveGateway::readyTimeoutSeconds - 0.5);
    // A timeout that fired too early would need the event loop to finish the task, so it gets its
    // chance here.
    idle(30);
    EXPECT_FALSE(resuming.done());
    clock.advance(0.5);
    ASSERT_TRUE(resuming.finish());
    ASSERT_FALSE(resuming.result().has_value());
    EXPECT_EQ(resuming.result().error().message,
              QStringLiteral("Speech connection timed out. Please try again."));
    EXPECT_FALSE(gateway->accepting());
}

TEST_F(LiveGatewayTest, stopWaitsForCompletedThenClosesNormally)
{
    auto [gateway, server] = ready();
    const auto stopping = Running<void>(gateway->stop());
    // The backend answers at once: no virtual time needs to pass.
    ASSERT_TRUE(stopping.finish());
    EXPECT_EQ(received(server, "stop").size(), 1);
    // The task may end before the close has reached the server, so the close code is awaited
    // separately.
    ASSERT_TRUE(settle([&] { return server->clientCloseCode().has_value(); }));
    EXPECT_EQ(*server->clientCloseCode(), QWebSocketProtocol::CloseCodeNormal);
    // The completed event that ends the wait is passed on to the owner as well, and an orderly
    // stop leaves failures empty.
    EXPECT_EQ(eventTypes(), (QStringList { "ready", "completed" }));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(LiveGatewayTest, stopWithoutCompletedGivesUpAfterElevenSeconds)
{
    backend.liveBehaviour().completeOnStop = false;
    auto [gateway, server] = ready();
    const auto stopping = Running<void>(gateway->stop());
    ASSERT_TRUE(settle([&] { return received(server, "stop").size() == 1; }));
    // Stops 0.1 s short of the drain, then passes the rest. The length comes from the constant, so
    // the test follows it if it changes.
    clock.advance(LiveGateway::stopDrainSeconds - 0.1);
    idle(50);
    EXPECT_FALSE(stopping.done()) << "gave up before the drain ended";
    clock.advance(0.1);
    ASSERT_TRUE(stopping.finish());
    ASSERT_TRUE(settle([&] { return server->clientCloseCode().has_value(); }));
    // Giving up on the completed event still closes normally and is not reported as a failure.
    EXPECT_EQ(*server->clientCloseCode(), QWebSocketProtocol::CloseCodeNormal);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(LiveGatewayTest, secondStopSendsNothingAndReturnsAtOnce)
{
    auto [gateway, server] = ready();
    ASSERT_TRUE(Running<void>(gateway->stop()).finish());
    const auto again = Running<void>(gateway->stop());
    // Checked without turning the event loop first, so the second stop must end without
    // suspending.
    EXPECT_TRUE(again.done());
    idle(50);
    EXPECT_EQ(received(server, "stop").size(), 1);
}

TEST_F(LiveGatewayTest, stopDuringReadyWaitFailsTheConnect)
{
    // The server takes the start message and answers nothing, which holds the connect in its wait
    // for ready.
    backend.liveBehaviour().onStart = FakeLiveBehaviour::OnStart::silent;
    auto gateway = makeGateway();
    const auto connecting = startConnect(*gateway);
    // The connection must be tested before its messages, since there is none until the server has
    // accepted one. A first message means the gateway has gone past opening the socket.
    ASSERT_TRUE(settle([&] {
        return backend.lastLiveConnection() && !backend.lastLiveConnection()->received().isEmpty();
    }));
    FakeLiveConnection *server = backend.lastLiveConnection();
    const auto stopping = Running<void>(gateway->stop());
    // Stopping ends the pending connect with a failure in its own result. The failure callback
    // stays unused, and the server is still sent one stop.
    ASSERT_TRUE(connecting.finish());
    ASSERT_FALSE(connecting.result().has_value());
    EXPECT_EQ(connecting.result().error().message, QStringLiteral("Listening stopped."));
    ASSERT_TRUE(stopping.finish());
    EXPECT_EQ(received(server, "stop").size(), 1);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(LiveGatewayTest, stopOfANeverOpenedGatewayEndsAtOnce)
{
    auto gateway = makeGateway();
    const auto stopping = Running<void>(gateway->stop());
    ASSERT_TRUE(stopping.finish(1000));
    // With no connection there is nothing to drain, so stop must not have begun a timed wait on
    // the virtual clock.
    EXPECT_EQ(clock.pendingSleepers(), 0u);
    EXPECT_TRUE(backend.liveConnections().isEmpty());
    // A stop is final even before the first connect: connecting afterwards is refused with the
    // same text that ends a pending connect.
    const auto connecting = startConnect(*gateway);
    ASSERT_TRUE(connecting.finish());
    EXPECT_EQ(connecting.result(),
              std::unexpected(GatewayFailure { "Listening stopped.", std::nullopt }));
}

TEST_F(LiveGatewayTest, resumeAfterCompletedOrStopIsRefused)
{
    auto [gateway, server] = ready();
    // The server ends the session unasked. The event has to reach the owner before resume is
    // tried, as that is when the gateway knows there is nothing to resume.
    server->sendCompleted();
    ASSERT_TRUE(settle([&] { return eventTypes().contains("completed"); }));
    const auto resuming = Running(gateway->resume());
    ASSERT_TRUE(resuming.finish());
    EXPECT_EQ(resuming.result(),
              std::unexpected(GatewayFailure { "Speech connection closed. Reconnect to continue.",
                                               std::nullopt }));
    EXPECT_FALSE(gateway->accepting());
}

TEST_F(LiveGatewayTest, eventsReachTheOwnerInArrivalOrder)
{
    auto [gateway, server] = ready();
    server->sendTranscript(segmentJson("Tell me about yourself.", false));
    server->sendGap("Audio paused on the server.", "buffer");
    // A type without a transcript, message or reason still arrives under its own name and in its
    // place, and the additional key does not break the connection.
    server->sendEvent(QJsonObject { { "type", "speaker-change" }, { "extra", 1 } });
    server->sendTranscript(segmentJson("Tell me about yourself, please."));
    // Five are the ready event from connecting and the four sent above.
    ASSERT_TRUE(settle([&] { return events.size() == 5; }));
    EXPECT_EQ(eventTypes(),
              (QStringList { "ready", "transcript", "gap", "speaker-change", "transcript" }));
    // An assertion rather than an expectation, because the next lines dereference the segment.
    ASSERT_TRUE(events.at(1).segment.has_value());
    EXPECT_EQ(events.at(1).segment->text, QStringLiteral("Tell me about yourself."));
    EXPECT_FALSE(events.at(1).segment->final);
    EXPECT_EQ(events.at(1).segment->track, Track::system);
    EXPECT_EQ(events.at(2).message, QStringLiteral("Audio paused on the server."));
    EXPECT_EQ(events.at(2).reason, QStringLiteral("buffer"));
    EXPECT_TRUE(events.at(4).segment->final);
    EXPECT_TRUE(gateway->accepting());
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(LiveGatewayTest, errorEventStopsAudioButKeepsDeliveringEvents)
{
    auto [gateway, server] = ready();
    // An error event by itself does not break the connection. It ends the intake of audio and is
    // remembered as the reason for later refusals, while the transcript sent after it is still
    // delivered.
    server->sendEvent(QJsonObject {
        { "type", "error" }, { "code", "provider_lost" }, { "message", "Recognition failed." } });
    server->sendTranscript(segmentJson("still in flight"));
    ASSERT_TRUE(settle([&] { return events.size() == 3; }));
    EXPECT_EQ(eventTypes(), (QStringList { "ready", "error", "transcript" }));
    EXPECT_FALSE(gateway->accepting());
    ASSERT_TRUE(sent(*gateway, frame(Track::microphone, 5, 1)));
    const auto resuming = Running(gateway->resume());
    ASSERT_TRUE(resuming.finish());
    // Resume fails with the message and the code of the error event instead of a general text, and
    // sends nothing to the server.
    EXPECT_EQ(
        resuming.result(),
        std::unexpected(GatewayFailure { "Recognition failed.", QStringLiteral("provider_lost") }));
    idle(50);
    EXPECT_TRUE(received(server, "audio").isEmpty());
    EXPECT_TRUE(received(server, "resume").isEmpty());
    EXPECT_TRUE(failures.isEmpty()) << "the connection is still open";
}

// What breaks a ready connection, and the text the owner is told.
struct BreakCase {
    const char *name;
    // Acts on the server's end of a connection that is already ready.
    std::function<void(FakeLiveConnection &)> breakIt;
    QString failure;
};

// Combines the fixture with the parameter interface alone, because TestWithParam would bring in a
// second testing::Test base.
class ConnectionBreak : public LiveGatewayTest, public ::testing::WithParamInterface<BreakCase> { };

TEST_P(ConnectionBreak, isReportedOnceThroughTheFailureCallback)
{
    auto [gateway, server] = ready();
    ASSERT_TRUE(server);
    GetParam().breakIt(*server);
    ASSERT_TRUE(settle([&] { return !failures.isEmpty(); }));
    // Time for a second report to show up, since the whole list is compared with a single entry.
    idle(50);
    EXPECT_EQ(failures, QStringList { GetParam().failure });
    EXPECT_FALSE(gateway->accepting());
    // The break is remembered: a later resume repeats the text the callback was given.
    const auto resuming = Running(gateway->resume());
    ASSERT_TRUE(resuming.finish());
    ASSERT_FALSE(resuming.result().has_value());
    EXPECT_EQ(resuming.result().error().message, GetParam().failure);
    // Stopping a broken connection waits for nothing.
    EXPECT_TRUE(Running<void>(gateway->stop()).finish(1000));
}

// Expected by the rows below except the last, where an earlier error event supplies the text.
const QString interrupted = QStringLiteral("Speech connection interrupted. Reconnect to continue.");

// Builds a valid event of exactly the given number of bytes. Head and tail take 28, so 100'000
// leaves 99'972 for the padding; size must be at least 28.
QByteArray paddedEvent(qsizetype size)
{
    const QByteArray head = R"({"type":"note","message":")";
    const QByteArray tail = R"("})";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// The size rows use one byte more than the 100'000 that messageAtTheSizeLimitIsRead accepts, in a
// binary and in a text message, so both kinds are held to the same limit.
INSTANTIATE_TEST_SUITE_P(
    LiveGateway, ConnectionBreak,
    ::testing::Values(
        BreakCase { "dropped_connection", [](FakeLiveConnection &s) { s.drop(); }, interrupted },
        BreakCase { "server_closes", [](FakeLiveConnection &s) { s.close(); }, interrupted },
        BreakCase { "message_that_is_not_json",
                    [](FakeLiveConnection &s) { s.sendRaw("{\"type\":"); }, interrupted },
        BreakCase { "message_without_type",
                    [](FakeLiveConnection &s) { s.sendRaw(R"({"message":"hi"})"); }, interrupted },
        BreakCase { "type_that_is_not_text",
                    [](FakeLiveConnection &s) { s.sendRaw(R"({"type":7})"); }, interrupted },
        BreakCase { "segment_without_a_required_key",
                    [](FakeLiveConnection &s) {
                        // Starts from a complete segment, so the removed key is the sole reason
                        // for the break.
                        QJsonObject segment = segmentJson("hello");
                        segment.remove("sequenceEnd");
                        s.sendTranscript(segment);
                    },
                    interrupted },
        BreakCase { "message_over_the_size_limit",
                    [](FakeLiveConnection &s) { s.sendRaw(paddedEvent(100'001)); }, interrupted },
        BreakCase { "text_message_over_the_size_limit",
                    [](FakeLiveConnection &s) { s.sendRaw(paddedEvent(100'001), false); },
                    interrupted },
        BreakCase { "earlier_error_event_names_the_break",
                    [](FakeLiveConnection &s) {
                        // The close is what breaks the connection; the error sent before it
                        // decides which text is reported.
                        s.sendError("provider_lost", "Recognition failed.");
                        s.close();
                    },
                    QStringLiteral("Recognition failed.") }),
    CaseName());

// The other side of the limit: exactly 100'000 bytes pass in either kind of message.
TEST_F(LiveGatewayTest, messageAtTheSizeLimitIsRead)
{
    auto [gateway, server] = ready();
    server->sendRaw(paddedEvent(100'000));
    server->sendRaw(paddedEvent(100'000), false);
    ASSERT_TRUE(settle([&] { return events.size() == 3; }));
    EXPECT_EQ(eventTypes(), (QStringList { "ready", "note", "note" }));
    EXPECT_TRUE(failures.isEmpty());
}

} // namespace

/*
 * Checks how a gateway's connect ends: with "ready", a server error, silence, an early close, a
 * refused ticket or no server at all. Most tests start the connect as a pending operation, let the
 * fake backend answer or move the virtual clock, then read the result. Timeouts are tested from
 * both sides, still pending just before the limit and ended at it. Table tests without a socket
 * cover the address derived from an origin and the decoding of tickets. The last fixture replaces
 * the backend with a bare TCP server to hold the connect inside the upgrade.
 */
#include "CaseName.h"
#include "LiveGatewayFixture.h"

#include <QJsonArray>
#include <QTcpServer>

namespace {

using ::PrintTo;

struct HandshakeCase {
    const char *name;
    // Null leaves the backend's default behaviour, which answers "ready".
    std::function<void(FakeLiveBehaviour &)> behave;
    // Virtual seconds that pass once "start" has reached the server.
    double waited;
    // Empty means that the connect must succeed and the gateway must accept audio.
    std::optional<GatewayFailure> failure;
    // The events the owner sees during the handshake.
    QStringList events;
    // Empty leaves the close code unchecked; it does not claim that the client sent none.
    std::optional<QWebSocketProtocol::CloseCode> clientClose;
};

class Handshake : public LiveGatewayTest, public ::testing::WithParamInterface<HandshakeCase> { };

TEST_P(Handshake, endsAsTheServerAnswers)
{
    const HandshakeCase &test = GetParam();
    // The behaviour has to be in place before the connect, since the server acts on it when
    // "start" arrives.
    if (test.behave)
        test.behave(backend.liveBehaviour());
    auto gateway = makeGateway();
    const auto connecting = startConnect(*gateway);
    // The connection pointer is null until the client has reached the server, so it is tested
    // before its messages are read. Once this holds, the pointer taken below is valid.
    ASSERT_TRUE(settle([&] {
        return backend.lastLiveConnection() && !backend.lastLiveConnection()->received().isEmpty();
    }));
    FakeLiveConnection *server = backend.lastLiveConnection();
    // Steps up to the limit in two moves. With a wait of 20 the clock first reaches 19.99, where
    // the connect must still be pending, and then 20, where it must end. Cases with 0 leave the
    // clock alone.
    if (test.waited > 0) {
        idle(50);
        EXPECT_FALSE(connecting.done()) << "ended before its time";
        clock.advance(test.waited - 0.01);
        idle(20);
        EXPECT_FALSE(connecting.done()) << "ended before its time";
        clock.advance(0.01);
    }
    ASSERT_TRUE(connecting.finish());
    if (test.failure) {
        // Reading error() from a result that holds a value is undefined, so the test must stop
        // here if the connect succeeded.
        ASSERT_FALSE(connecting.result().has_value());
        EXPECT_EQ(connecting.result().error(), *test.failure);
        EXPECT_FALSE(gateway->accepting());
    } else {
        EXPECT_TRUE(connecting.result().has_value());
        EXPECT_TRUE(gateway->accepting());
    }
    // The whole list is compared, so an extra, missing or reordered event fails. A server error
    // shows up both as an event and as the connect's failure, while a timeout or an early close
    // leaves no event.
    EXPECT_EQ(eventTypes(), test.events);
    if (test.clientClose) {
        // The close frame travels to the server separately from the connect's result, so it may
        // arrive after the connect has ended.
        ASSERT_TRUE(settle([&] { return server->clientCloseCode().has_value(); }));
        EXPECT_EQ(*server->clientCloseCode(), *test.clientClose);
    }
    EXPECT_TRUE(failures.isEmpty())
        << "a failed handshake reaches the caller, not the failure callback";
}

using Behaviour = FakeLiveBehaviour;

// Values follow the field order of HandshakeCase: name, behaviour, wait, failure, events, client
// close code. Error cases that set only onStart rely on the fake's default code and message.
// Timeout and early close expect no code, as the server sent none.
INSTANTIATE_TEST_SUITE_P(
    LiveGateway, Handshake,
    ::testing::Values(
        HandshakeCase { "ready_makes_the_connection_accept_audio",
                        nullptr,
                        0,
                        std::nullopt,
                        { "ready" },
                        std::nullopt },
        HandshakeCase { "ready_sent_as_a_text_message_counts_alike",
                        [](Behaviour &b) { b.textEvents = true; },
                        0,
                        std::nullopt,
                        { "ready" },
                        std::nullopt },
        HandshakeCase {
            "error_with_a_retry_ending_code_carries_code_and_message",
            [](Behaviour &b) { b.onStart = Behaviour::OnStart::error; },
            0,
            GatewayFailure { "Speech was rejected.", QStringLiteral("speech_rejected") },
            { "error" },
            std::nullopt },
        HandshakeCase { "error_with_another_code_carries_that_code",
                        [](Behaviour &b) {
                            // Code and message both differ from the fake's defaults, so the case
                            // passes only if the gateway hands on what the server sent.
                            b.onStart = Behaviour::OnStart::error;
                            b.errorCode = QStringLiteral("provider_busy");
                            b.errorMessage = QStringLiteral("Too many streams.");
                        },
                        0,
                        GatewayFailure { "Too many streams.", QStringLiteral("provider_busy") },
                        { "error" },
                        std::nullopt },
        HandshakeCase {
            "error_without_message_reads_speech_processing_interrupted",
            [](Behaviour &b) {
                // Only the message is cleared. The default code stays, so the expected failure
                // pairs the gateway's own fallback text with "speech_rejected".
                b.onStart = Behaviour::OnStart::error;
                b.errorMessage.clear();
            },
            0,
            GatewayFailure { "Speech processing interrupted", QStringLiteral("speech_rejected") },
            { "error" },
            std::nullopt },
        HandshakeCase {
            "silence_times_out_after_twenty_seconds_and_goes_away",
            [](Behaviour &b) { b.onStart = Behaviour::OnStart::silent; },
            LiveGateway::readyTimeoutSeconds,
            GatewayFailure { "Speech connection timed out. Please try again.", std::nullopt },
            {},
            QWebSocketProtocol::CloseCodeGoingAway },
        HandshakeCase { "server_closing_before_ready_interrupts",
                        [](Behaviour &b) { b.onStart = Behaviour::OnStart::close; },
                        0,
                        GatewayFailure { "Speech connection interrupted. Reconnect to continue.",
                                         std::nullopt },
                        {},
                        std::nullopt }),
    CaseName());

TEST_F(LiveGatewayTest, startMessageCarriesTicketSessionAndSources)
{
    auto gateway = makeGateway();
    const StreamTicket ticket = ticketFor(sessionID);
    const auto connecting = Running(gateway->connect(ticket.ticket, sessionID, { Track::system }));
    // A successful connect means that the server has already handled "start", so its messages can
    // be read without waiting.
    ASSERT_TRUE(connecting.finish());
    ASSERT_TRUE(connecting.result().has_value());
    FakeLiveConnection *server = backend.lastLiveConnection();
    EXPECT_EQ(server->path(), QStringLiteral("/v1/live"));
    // Exactly one message is expected, and the check also protects first() from an empty list.
    ASSERT_EQ(server->received().size(), 1);
    const auto &start = server->received().first();
    EXPECT_TRUE(start.binary);
    // The session id is sent in upper case without braces, whereas QUuid::toString gives lower
    // case with braces by default: "{6f1a…}" becomes "6F1A…". Key order does not matter when the
    // objects are compared.
    EXPECT_EQ(start.json,
              (QJsonObject { { "type", "start" },
                             { "ticket", ticket.ticket },
                             { "sessionID", sessionID.toString(QUuid::WithoutBraces).toUpper() },
                             { "sources", QJsonArray { "system" } } }));
}

TEST_F(LiveGatewayTest, ticketOfAnotherSessionIsRefusedWithItsCode)
{
    auto gateway = makeGateway();
    // The ticket is issued for a fresh random session while the connect names the fixture's own,
    // and this mismatch is what the backend refuses.
    const StreamTicket ticket = ticketFor(QUuid::createUuid());
    const auto connecting
        = Running(gateway->connect(ticket.ticket, sessionID, { Track::microphone }));
    ASSERT_TRUE(connecting.finish());
    ASSERT_FALSE(connecting.result().has_value());
    EXPECT_EQ(connecting.result().error().code, QStringLiteral("session_revoked"));
}

TEST_F(LiveGatewayTest, unreachableBackendFailsTheConnect)
{
    // Listening briefly makes the system pick a free port. After the close nothing listens there,
    // so the connect has no server to reach.
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const QUrl closed(QStringLiteral("http://127.0.0.1:%1").arg(unused.serverPort()));
    unused.close();
    auto gateway = LiveGateway::create(closed, clock, {}, {});
    // Registered by hand because makeGateway, which points at the fake backend, was not used.
    gateways.append(gateway);
    const auto connecting
        = Running(gateway->connect(QStringLiteral("ticket"), sessionID, { Track::microphone }));
    ASSERT_TRUE(connecting.finish());
    EXPECT_FALSE(connecting.result().has_value());
    EXPECT_FALSE(gateway->accepting());
}

struct AddressCase {
    const char *name;
    const char *origin;
    const char *address;
};

class SocketAddress : public ::testing::TestWithParam<AddressCase> { };

// Needs no backend or clock, since socketAddress works on the URL alone. Both sides are compared
// as parsed URLs.
TEST_P(SocketAddress, followsTheOrigin)
{
    EXPECT_EQ(LiveGateway::socketAddress(QUrl(QString::fromLatin1(GetParam().origin))),
              QUrl(QString::fromLatin1(GetParam().address)));
}

// A given port is kept and a missing one is not filled in. The origin ending in "/" must still
// give "/v1/live", without a doubled slash.
INSTANTIATE_TEST_SUITE_P(
    LiveGateway, SocketAddress,
    ::testing::Values(AddressCase { "https_with_port_gives_wss_with_that_port",
                                    "https://api.example.com:8443",
                                    "wss://api.example.com:8443/v1/live" },
                      AddressCase { "https_without_port_gives_wss", "https://api.example.com/",
                                    "wss://api.example.com/v1/live" },
                      AddressCase { "local_http_gives_ws", "http://127.0.0.1:4100",
                                    "ws://127.0.0.1:4100/v1/live" },
                      AddressCase { "localhost_gives_ws", "http://localhost:4100",
                                    "ws://localhost:4100/v1/live" }),
    CaseName());

struct TicketCase {
    const char *name;
    QJsonObject json;
    bool decodes;
    // Read only when the ticket decodes; in the other cases its value has no effect.
    bool framesFit;
};

class TicketCheck : public ::testing::TestWithParam<TicketCase> { };

// Separates two stages: a ticket may decode well and still announce audio that differs from the
// frames the gateway sends.
TEST_P(TicketCheck, acceptsOnlyTheFormatOfTheFrames)
{
    const auto ticket = StreamTicket::fromJson(GetParam().json);
    ASSERT_EQ(ticket.has_value(), GetParam().decodes);
    if (ticket) {
        EXPECT_EQ(ticket->announcesFrameFormat(), GetParam().framesFit);
    }
}

// Builds a complete ticket, so a case can vary one field and leave the rest valid.
QJsonObject ticketJson(qint64 rate, const QString &format, qint64 channels)
{
    return QJsonObject { { "ticket", "t-1" },
                         { "expiresIn", 60 },
                         { "sampleRate", rate },
                         { "format", format },
                         { "channels", channels } };
}

// Works on its own copy, so the caller's object keeps the key.
QJsonObject without(QJsonObject object, const QString &key)
{
    object.remove(key);
    return object;
}

// The fitting format is 24000, "pcm_s16le" and one channel, matched exactly including case. A rate
// of 48000 decodes but does not fit, while the text "24000" does not decode at all, because a
// number is required.
INSTANTIATE_TEST_SUITE_P(
    StreamTicket, TicketCheck,
    ::testing::Values(
        TicketCase { "frames_format_fits", ticketJson(24000, "pcm_s16le", 1), true, true },
        TicketCase { "another_rate_does_not_fit", ticketJson(48000, "pcm_s16le", 1), true, false },
        TicketCase { "two_channels_do_not_fit", ticketJson(24000, "pcm_s16le", 2), true, false },
        TicketCase { "another_format_does_not_fit", ticketJson(24000, "pcm_f32le", 1), true,
                     false },
        TicketCase { "format_differing_in_case_does_not_fit", ticketJson(24000, "PCM_S16LE", 1),
                     true, false },
        TicketCase { "missing_lifetime_fails_to_decode",
                     without(ticketJson(24000, "pcm_s16le", 1), "expiresIn"), false, false },
        TicketCase { "rate_as_text_fails_to_decode",
                     QJsonObject { { "ticket", "t" },
                                   { "expiresIn", 60 },
                                   { "sampleRate", "24000" },
                                   { "format", "pcm_s16le" },
                                   { "channels", 1 } },
                     false, false }),
    CaseName());

} // namespace

// A server that accepts the TCP connection and never answers the upgrade.
class MuteServer : public LiveGatewayTest {
protected:
    void SetUp() override
    {
        LiveGatewayTest::SetUp();
        ASSERT_TRUE(mute.listen(QHostAddress::LocalHost));
        QObject::connect(&mute, &QTcpServer::newConnection, &mute, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until none is left.
            while (QTcpSocket *socket = mute.nextPendingConnection())
                accepted.append(socket);
        });
        // Both callbacks are left empty, as these tests look only at the results of connect and
        // stop.
        gateway = LiveGateway::create(
            QUrl(QStringLiteral("http://127.0.0.1:%1").arg(mute.serverPort())), clock, {}, {});
        gateways.append(gateway);
    }

    QTcpServer mute;
    // The sockets are children of mute, which deletes them. The list merely shows that a client
    // has arrived.
    QList<QTcpSocket *> accepted;
    // A second reference beside the one in gateways, so the object outlives the clearing in
    // TearDown.
    std::shared_ptr<LiveGateway> gateway;
};

// Shows that the ready limit also covers the upgrade, before any "start" could be sent. With a
// limit of 20 the connect is still pending at 19 and fails at 20.
TEST_F(MuteServer, unansweredHandshakeTimesOutWithTheReadyLimit)
{
    const auto connecting
        = Running(gateway->connect(QStringLiteral("ticket"), sessionID, { Track::microphone }));
    ASSERT_TRUE(settle([&] { return !accepted.isEmpty(); }));
    clock.advance(LiveGateway::readyTimeoutSeconds - 1);
    idle(20);
    EXPECT_FALSE(connecting.done());

    clock.advance(1);
    ASSERT_TRUE(connecting.finish());
    ASSERT_FALSE(connecting.result().has_value());
    EXPECT_EQ(connecting.result().error().message,
              QStringLiteral("Speech connection timed out. Please try again."));
    EXPECT_FALSE(gateway->accepting());
}

TEST_F(MuteServer, stopDuringAnUnansweredHandshakeEndsWithinTheDrainLimit)
{
    const auto connecting
        = Running(gateway->connect(QStringLiteral("ticket"), sessionID, { Track::microphone }));
    // An accepted socket proves that the connect is under way, so the stop below meets it in the
    // middle of the handshake.
    ASSERT_TRUE(settle([&] { return !accepted.isEmpty(); }));
    const auto stopping = Running<void>(gateway->stop());
    // One second short of the drain limit the stop must still be waiting; the last second ends it.
    clock.advance(LiveGateway::stopDrainSeconds - 1);
    idle(20);
    EXPECT_FALSE(stopping.done());

    clock.advance(1);
    EXPECT_TRUE(stopping.finish());
    ASSERT_TRUE(connecting.finish());
    ASSERT_FALSE(connecting.result().has_value());
    // The pending connect ends with the stop's own message rather than the timeout text. TearDown
    // then stops this gateway again, so stop has to allow a second call.
    EXPECT_EQ(connecting.result().error().message, QStringLiteral("Listening stopped."));
}

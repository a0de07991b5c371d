// Answer streams against a loopback server of the test's own that sends its
// reply one byte at a time: a trickle keeps the connection busy but must not
// keep the request alive past its timeout.

#include "CaseName.h"
#include "LiveTestFixture.h"
#include "async/SystemClock.h"
#include "backend/GatewayAssistant.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

using ::PrintTo;

// Sent in upper case without braces, because the manual stream takes a lower case spelling for
// another request.
const QUuid requestID = QUuid::fromString(QStringLiteral("0B6E2D4A-8C1F-4E3B-9A7D-5F2C1E8B4D60"));
const QString upperID = requestID.toString(QUuid::WithoutBraces).toUpper();

// There is no Content-Length, so with "Connection: close" the body lasts until the connection
// ends. This lets a test keep a reply open for as long as it likes.
QByteArray head(int status)
{
    return QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status)
        + " X\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n";
}

// The closing LF completes the line; the case of a line that never ends cuts it off again.
QByteArray deltaLine(const QString &text)
{
    return "data: "
        + QJsonDocument(
              QJsonObject { { "type", "delta" }, { "requestID", upperID }, { "text", text } })
              .toJson(QJsonDocument::Compact)
        + "\n";
}

// Answers the first request on each connection with `opening` at once, then
// writes `trickle` one byte per tick of real time, over and over, until the
// client goes away.
class TricklingServer : public QObject {
public:
    // The timer is only set up here. It starts once a request has been answered, so no byte can go
    // out before the opening.
    TricklingServer(QByteArray opening, QByteArray trickle, int tickMs = 5)
        : m_opening(std::move(opening)), m_trickle(std::move(trickle))
    {
        m_ticks.setInterval(tickMs);
        connect(&m_ticks, &QTimer::timeout, this, &TricklingServer::tick);
        connect(&m_server, &QTcpServer::newConnection, this, &TricklingServer::accept);
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    // Valid only after listen(), since the system picks the port there.
    QString origin() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    qint64 trickled() const { return m_trickled; }
    bool answered() const { return m_answered; }
    bool clientLeft() const { return m_left; }
    // Sends a whole chunk at once, between the trickled bytes.
    void send(const QByteArray &bytes)
    {
        if (m_peer)
            m_peer->write(bytes);
    }
    // Ends the body.
    void close()
    {
        if (m_peer)
            m_peer->disconnectFromHost();
    }

private:
    void accept()
    {
        // The server owns the socket. The QPointer turns null when the socket is deleted, which
        // send(), close() and tick() rely on.
        m_peer = m_server.nextPendingConnection();
        connect(m_peer, &QTcpSocket::disconnected, this, [this] {
            m_left = true;
            m_ticks.stop();
        });
        connect(m_peer, &QTcpSocket::readyRead, this, [this] {
            // The request is thrown away unread, and its first bytes are enough to set off the
            // answer. Later packets find the flag set and do not send the opening again.
            m_peer->readAll();
            if (m_answered)
                return;
            m_answered = true;
            m_peer->write(m_opening);
            // An empty trickle leaves the timer off. This also keeps tick() from taking a
            // remainder by zero.
            if (!m_trickle.isEmpty())
                m_ticks.start();
        });
    }

    void tick()
    {
        if (!m_peer || m_peer->state() != QAbstractSocket::ConnectedState)
            return;
        // The running count doubles as the position: with a trickle of 3 bytes, the fourth tick
        // has a count of 3 and starts again at byte 0.
        m_peer->write(m_trickle.mid(m_trickled % m_trickle.size(), 1));
        ++m_trickled;
    }

    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    QTimer m_ticks;
    QByteArray m_opening;
    QByteArray m_trickle;
    qint64 m_trickled = 0;
    bool m_answered = false;
    bool m_left = false;
};

enum class Stream { manual, automatic };

struct TrickleCase {
    const char *name;
    Stream stream;
    QByteArray opening;
    QByteArray trickle;
    // The stream's timeout: one second less still waits, one more has ended.
    double timeoutSeconds;
};

class AnswerStreamBounds : public LiveTest {
protected:
    // The credentials come from the fixture's backend while requests go to the given server. A
    // failed ASSERT here leaves only this helper, not the test that called it.
    void useServer(const TricklingServer &server)
    {
        auth->setBaseURL(server.origin());
        const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
        ASSERT_TRUE(credentials);
        ASSERT_TRUE(QCoro::waitFor(auth->save(*credentials)));
    }

    // The callback keeps a reference to `received`, so the list has to outlive the call.
    Running<std::expected<void, RequestError>> manual(QStringList &received)
    {
        return Running(
            GatewayAssistant::stream(auth.get(), clock, requestID, {},
                                     [&received](const QString &text) { received.append(text); }));
    }

    Running<std::expected<AutomaticAnswer, RequestError>> automatic()
    {
        // One identifier serves as both session and candidate, since the tests here expect no
        // answer that would depend on them.
        const QUuid other = QUuid::createUuid();
        return Running(
            GatewayAssistant::automatic(auth.get(), clock, requestID, other, other, false, {}, {}));
    }
};

class TrickledReply : public AnswerStreamBounds,
                      public ::testing::WithParamInterface<TrickleCase> { };

TEST_P(TrickledReply, endsWithTheTimeoutHoweverSlowlyBytesArrive)
{
    const TrickleCase &test = GetParam();
    TricklingServer server(test.opening, test.trickle);
    ASSERT_TRUE(server.listen());
    useServer(server);
    QStringList received;
    // Generic, because the two streams return calls with different result types.
    const auto check = [&](const auto &call) {
        // Waits in real time until 20 bytes have gone out, about 100 ms at 5 ms a byte, so the
        // trickle is under way before the test clock moves.
        ASSERT_TRUE(settle([&] { return server.trickled() >= 20; }));
        // For a timeout of 60 the clock goes to 59, where the call must still wait, and then to
        // 61, where it must have ended. Only this clock jumps; the bytes keep coming in real time
        // in between.
        clock.advance(test.timeoutSeconds - 1);
        idle(100);
        EXPECT_FALSE(call.done()) << "the stream ended before its timeout";
        clock.advance(2);
        ASSERT_TRUE(call.finish(2000)) << "a trickle kept the request alive";
        ASSERT_FALSE(call.result().has_value());
        EXPECT_EQ(call.result().error(),
                  RequestError::of(RequestErrorKind::transport,
                                   QStringLiteral("The request timed out.")));
        EXPECT_TRUE(settle([&] { return server.clientLeft(); }, 2000));
    };
    if (test.stream == Stream::manual)
        check(manual(received));
    else
        check(automatic());
    // Bytes that never formed a whole line must not reach the callback.
    EXPECT_TRUE(received.isEmpty());
}

// The manual rows end after 60 seconds and the automatic ones after 45. chopped(1) takes the LF
// off the delta line, so its repeats run together into one line without an end.
INSTANTIATE_TEST_SUITE_P(
    GatewayAssistant, TrickledReply,
    ::testing::Values(TrickleCase { "manual_line_that_never_ends", Stream::manual, head(200),
                                    deltaLine("never").chopped(1), 60 },
                      TrickleCase { "automatic_line_that_never_ends", Stream::automatic, head(200),
                                    QByteArrayLiteral("data: {\"type\":\"preview\""), 45 },
                      TrickleCase { "head_that_never_ends", Stream::manual, QByteArray(), head(200),
                                    60 },
                      TrickleCase { "slow_error_body", Stream::automatic, head(503),
                                    QByteArrayLiteral("{\"error\":{\"message\":\"Busy.\"}}"), 45 }),
    CaseName());

TEST_F(AnswerStreamBounds, endlessErrorBodyEndsOnceItsLimitIsRead)
{
    // No trickle here: the 40,000 bytes go out with the head, and the loop below adds up to 20
    // chunks of 64 KiB, stopping as soon as the call is done.
    TricklingServer server(head(503) + QByteArray(40'000, 'p'), QByteArray());
    ASSERT_TRUE(server.listen());
    useServer(server);
    QStringList received;
    const auto call = manual(received);
    ASSERT_TRUE(settle([&] { return server.answered(); }));
    for (int chunk = 0; chunk < 20 && !call.done(); ++chunk) {
        server.send(QByteArray(64 * 1024, 'p'));
        idle(20);
    }
    ASSERT_TRUE(call.finish(2000)) << "the request waited for the end of an endless body";
    ASSERT_FALSE(call.result().has_value());
    // The body is not JSON, so there is no message to take from it and the general one is
    // expected.
    EXPECT_EQ(
        call.result().error().failure,
        (GatewayFailure { QStringLiteral("Gateway unavailable. Check your connection and setup."),
                          std::nullopt }));
    EXPECT_TRUE(settle([&] { return server.clientLeft(); }, 2000));
}

// The bound is per line: a stream whose lines keep coming runs as long as
// it needs to.
TEST_F(AnswerStreamBounds, eachWholeLineRestartsTheTimeout)
{
    TricklingServer server(head(200), QByteArray());
    ASSERT_TRUE(server.listen());
    useServer(server);
    QStringList received;
    const auto call = manual(received);
    ASSERT_TRUE(settle([&] { return server.answered(); }));
    for (int line = 0; line < 5; ++line) {
        server.send(deltaLine(QString::number(line)));
        // The line must have been received before the clock moves. Otherwise two steps of 50 would
        // fall into one wait and pass the limit of 60.
        ASSERT_TRUE(settle([&] { return received.size() == line + 1; }));
        // Five steps make 250 seconds in all, far beyond a single timeout, yet no gap between
        // lines is longer than 50.
        clock.advance(50);
        idle(20);
        ASSERT_FALSE(call.done());
    }
    server.send(QByteArrayLiteral("data: {\"type\":\"completed\",\"requestID\":\"")
                + upperID.toUtf8() + "\"}\n");
    server.close();
    ASSERT_TRUE(call.finish(2000));
    EXPECT_TRUE(call.result().has_value()) << call.result().error().description().toStdString();
    EXPECT_EQ(received, (QStringList { "0", "1", "2", "3", "4" }));
}

// The app's clock ends every wait when the app quits, also the watch of a
// stream's deadline while the stream still waits for its next line: the
// quit goes on at once.
TEST_F(AnswerStreamBounds, aQuitDuringAStreamEndsItsDeadlineAtOnce)
{
    TricklingServer server(head(200), QByteArray());
    ASSERT_TRUE(server.listen());
    useServer(server);
    // The real clock, not the fixture's, since what counts here is how long ending its waits
    // takes. It is declared before the call, which uses it until the end.
    SystemClock appClock;
    QStringList received;
    const auto call = Running(
        GatewayAssistant::stream(auth.get(), appClock, requestID, {},
                                 [&received](const QString &text) { received.append(text); }));
    ASSERT_TRUE(settle([&] { return server.answered(); }));
    server.send(deltaLine(QStringLiteral("first")));
    ASSERT_TRUE(settle([&] { return received.size() == 1; }));
    QElapsedTimer quit;
    quit.start();
    appClock.endWaits();
    // Measures endWaits() alone: it must return without sitting out the rest of the deadline.
    EXPECT_LT(quit.elapsed(), 1000) << "the deadline's watch held the quit";
    server.close();
    // Only that the call ends is checked, not with which result.
    EXPECT_TRUE(call.finish(2000));
}

} // namespace

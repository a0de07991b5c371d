// The fake backend is what later tests rely on, so its protocol is pinned
// here over real loopback HTTP and WebSocket connections.

#include "FakeBackend.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUuid>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorowebsocket.h>

#include <chrono>

namespace {

// The outcome of one HTTP exchange. The status stays 0 when no HTTP answer arrived, and error then
// tells why. Header names are stored in lower case.
struct HttpResult {
    int status = 0;
    QByteArray body;
    QMap<QByteArray, QByteArray> headers;
    // How often readyRead was signalled, which lets a test tell a streamed body from one that came
    // in a single piece.
    int reads = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;

    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Starts a fresh backend for each test and offers blocking helpers for HTTP requests and live
// sockets. Client and backend share this thread, so each helper has to run the event loop while it
// waits; a plain blocking wait would keep the backend from answering.
class FakeBackendTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(backend.listen()); }

    // Sends one request and returns when its reply has ended, whether well or badly. Failures are
    // not checked here but handed back in the result, since many tests expect them.
    HttpResult http(const QByteArray &method, const QString &path,
                    const std::optional<QJsonObject> &body = std::nullopt,
                    const QString &bearer = {})
    {
        QNetworkRequest request(QUrl(backend.origin() + path));
        // Redirects are not followed, so a test sees the 302 and its location header. The sign-in
        // page redirects to an app scheme, which HTTP could not follow anyway.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        if (!bearer.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
        if (body)
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
        // sendCustomRequest takes the method as given, so one path covers GET, POST and DELETE,
        // with or without a body.
        QNetworkReply *reply = body
            ? network.sendCustomRequest(request, method,
                                        QJsonDocument(*body).toJson(QJsonDocument::Compact))
            : network.sendCustomRequest(request, method);
        HttpResult result;
        // Collects the body as it arrives, because the number of reads matters. The lambda refers
        // to the local result, which is valid since the function does not return before the reply
        // has finished.
        QObject::connect(reply, &QNetworkReply::readyRead, [&] {
            ++result.reads;
            result.body += reply->readAll();
        });
        QCoro::waitFor(qCoro(reply).waitForFinished());
        // Takes whatever is still buffered after the last readyRead.
        result.body += reply->readAll();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = reply->error();
        for (const auto &[name, value] : reply->rawHeaderPairs())
            result.headers.insert(name.toLower(), value);
        reply->deleteLater();
        return result;
    }

    // Takes credentials directly from the backend and so skips the sign-in exchange. Each call
    // issues a new set.
    QString signedInToken()
    {
        return backend.issueCredentials().value(QStringLiteral("accessToken")).toString();
    }

    // Opens a socket and returns it whether or not the handshake succeeded, so the caller has to
    // check its state. The query text is put directly after /v1/live, which lets a test ask for a
    // longer path too. The fixture owns the socket; the returned pointer is good until the test
    // ends.
    QWebSocket *openLive(const QString &query = {})
    {
        auto *socket = new QWebSocket();
        sockets.emplace_back(socket);
        QCoro::waitFor(qCoro(socket).open(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/live%2").arg(backend.port()).arg(query)),
            std::chrono::seconds(5)));
        return socket;
    }

    // Gets a ticket for one session over HTTP, under credentials issued for this call. A refusal
    // is noted as a failure but does not stop the test, and the ticket is then empty.
    QString ticketFor(const QString &sessionID)
    {
        const auto reply
            = http("POST", QStringLiteral("/v1/live/ticket"),
                   QJsonObject { { QStringLiteral("sessionID"), sessionID } }, signedInToken());
        EXPECT_EQ(reply.status, 200);
        return reply.json().value(QStringLiteral("ticket")).toString();
    }

    // Waits for the next message and returns it as JSON. It gives up after 5 seconds or when the
    // socket is no longer connected, and then returns an empty object. Messages delivered while no
    // call is waiting are not kept, so a test must ask for each event before it goes on.
    static QJsonObject nextEvent(QWebSocket *socket, bool *binary = nullptr)
    {
        QByteArray bytes;
        bool wasBinary = false;
        // Binary and text messages arrive through separate signals, so both are watched and the
        // kind is remembered for callers that check it.
        auto onBinary = QObject::connect(socket, &QWebSocket::binaryMessageReceived,
                                         [&](const QByteArray &b) {
                                             bytes = b;
                                             wasBinary = true;
                                         });
        auto onText = QObject::connect(socket, &QWebSocket::textMessageReceived,
                                       [&](const QString &t) { bytes = t.toUtf8(); });
        QElapsedTimer timer;
        timer.start();
        while (bytes.isEmpty() && timer.elapsed() < 5000
               && socket->state() == QAbstractSocket::ConnectedState)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Both handlers refer to local variables and must be gone before the function returns, as
        // the socket lives on.
        QObject::disconnect(onBinary);
        QObject::disconnect(onText);
        if (binary)
            *binary = wasBinary;
        return QJsonDocument::fromJson(bytes).object();
    }

    // Messages go out as binary frames holding compact JSON, and the protocol test checks that
    // they arrive as such.
    static void send(QWebSocket *socket, const QJsonObject &message)
    {
        socket->sendBinaryMessage(QJsonDocument(message).toJson(QJsonDocument::Compact));
    }

    // Builds the first message of a live connection. It names both sources; a test that needs a
    // different list replaces that member.
    static QJsonObject start(const QString &ticket, const QString &sessionID)
    {
        return QJsonObject { { QStringLiteral("type"), QStringLiteral("start") },
                             { QStringLiteral("ticket"), ticket },
                             { QStringLiteral("sessionID"), sessionID },
                             { QStringLiteral("sources"),
                               QJsonArray { QStringLiteral("microphone"),
                                            QStringLiteral("system") } } };
    }

    // Upper case matters: the backend refuses a registration whose id is in lower case.
    static QString upperUuid()
    {
        return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    }

    // The URL-safe form without padding, in which 32 bytes become 43 characters.
    static QString base64url(const QByteArray &bytes)
    {
        return QString::fromLatin1(
            bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    }

    // Members are destroyed in reverse order, so the sockets and the network manager go before the
    // backend they are connected to.
    FakeBackend backend;
    QNetworkAccessManager network;
    std::vector<std::unique_ptr<QWebSocket>> sockets;
};

} // namespace

TEST_F(FakeBackendTest, signInExchangeChecksPkceStateAndCode)
{
    // 32 fixed bytes give a verifier of 43 characters.
    const QString verifier = base64url(QByteArray(32, '\x5a'));
    // The hash is taken over the verifier's text and not over the 32 bytes behind it, as PKCE with
    // SHA-256 prescribes.
    const QString challenge
        = base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
    const QString redirect = QStringLiteral("com.tesrano.desktop:/auth/callback");

    struct Case {
        const char *name;
        // Alters one member of an otherwise correct exchange, so a refusal can be put down to that
        // member.
        std::function<void(QJsonObject &)> change;
        bool accepted;
    };
    const std::vector<Case> cases {
        { "the matching verifier, state and code sign in", [](QJsonObject &) {}, true },
        { "a wrong verifier is refused",
          [](QJsonObject &b) { b[QStringLiteral("verifier")] = QString(43, QLatin1Char('x')); },
          false },
        { "a wrong state is refused",
          [](QJsonObject &b) { b[QStringLiteral("state")] = QStringLiteral("other"); }, false },
        { "a wrong code is refused",
          [](QJsonObject &b) { b[QStringLiteral("code")] = QString(43, QLatin1Char('c')); },
          false },
        { "another installation is refused",
          [](QJsonObject &b) { b[QStringLiteral("installation")] = QStringLiteral("X"); }, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins a transaction of its own, because the exchange of an accepted case uses
        // up its code.
        const auto started
            = http("POST", QStringLiteral("/v1/auth/desktop/start"),
                   QJsonObject { { QStringLiteral("challenge"), challenge },
                                 { QStringLiteral("state"), QStringLiteral("state-1") },
                                 { QStringLiteral("installation"), QStringLiteral("INSTALL") },
                                 { QStringLiteral("redirect"), redirect },
                                 { QStringLiteral("provider"), QString() },
                                 { QStringLiteral("email"), QString() } });
        ASSERT_EQ(started.status, 200);
        const QString transaction = started.json().value(QStringLiteral("transaction")).toString();
        EXPECT_TRUE(started.json()
                        .value(QStringLiteral("browserURL"))
                        .toString()
                        .startsWith(backend.origin() + QStringLiteral("/signin")));

        // Plays the part of the user who agrees in the browser, and returns the address the
        // browser would then open in the app.
        const auto callback = backend.approveSignIn(transaction);
        ASSERT_TRUE(callback);
        EXPECT_EQ(callback->scheme(), QStringLiteral("com.tesrano.desktop"));
        EXPECT_EQ(callback->path(), QStringLiteral("/auth/callback"));
        const QUrlQuery query(*callback);
        EXPECT_EQ(query.queryItemValue(QStringLiteral("state")), QStringLiteral("state-1"));
        // The length is the same as that of the false code in the table above, so that case is not
        // refused for its length.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("code")).size(), 43);

        QJsonObject exchange { { QStringLiteral("transaction"), transaction },
                               { QStringLiteral("installation"), QStringLiteral("INSTALL") },
                               { QStringLiteral("code"),
                                 query.queryItemValue(QStringLiteral("code")) },
                               { QStringLiteral("verifier"), verifier },
                               { QStringLiteral("state"), QStringLiteral("state-1") },
                               { QStringLiteral("redirect"), redirect } };
        // Applied last, once the real transaction and code are filled in.
        c.change(exchange);
        const auto exchanged = http("POST", QStringLiteral("/v1/auth/desktop/exchange"), exchange);
        if (c.accepted) {
            ASSERT_EQ(exchanged.status, 200);
            const QJsonObject credentials = exchanged.json();
            for (const char *key : { "accessToken", "refreshToken", "userID", "deviceID" })
                EXPECT_TRUE(credentials.value(QLatin1String(key)).isString()) << key;
            EXPECT_TRUE(credentials.value(QStringLiteral("expiresIn")).isDouble());
            EXPECT_TRUE(credentials.value(QStringLiteral("fixture")).isBool());
            // Sends the very same body again: what was right a moment ago must now be refused.
            EXPECT_EQ(http("POST", QStringLiteral("/v1/auth/desktop/exchange"), exchange).status,
                      400)
                << "a code is good once";
        } else {
            EXPECT_EQ(exchanged.status, 400);
            // The refusals share one error code, so a client cannot tell which of the members was
            // wrong.
            EXPECT_EQ(exchanged.json()[QStringLiteral("error")][QStringLiteral("code")].toString(),
                      QStringLiteral("invalid_grant"));
        }
    }
}

TEST_F(FakeBackendTest, signInPageSendsTheBrowserBackToTheApp)
{
    const auto started
        = http("POST", QStringLiteral("/v1/auth/desktop/start"),
               QJsonObject { { QStringLiteral("challenge"), QString(43, QLatin1Char('a')) },
                             { QStringLiteral("state"), QStringLiteral("s") },
                             { QStringLiteral("installation"), QStringLiteral("I") },
                             { QStringLiteral("redirect"),
                               QStringLiteral("com.tesrano.desktop:/auth/callback") },
                             { QStringLiteral("provider"), QStringLiteral("google") },
                             { QStringLiteral("email"), QString() } });
    const QUrl page(started.json().value(QStringLiteral("browserURL")).toString());
    // http() puts the origin in front of its argument, so only the path and the query of the
    // address are passed on.
    const auto shown = http("GET", page.path() + QLatin1Char('?') + page.query());
    EXPECT_EQ(shown.status, 302);
    const QUrl location(QString::fromUtf8(shown.headers.value("location")));
    EXPECT_EQ(location.scheme(), QStringLiteral("com.tesrano.desktop"));
    // The state from the start request has to come back unchanged, as the app uses it to match the
    // answer to its question.
    EXPECT_EQ(QUrlQuery(location).queryItemValue(QStringLiteral("state")), QStringLiteral("s"));
    // The backend remembers what the start request asked for, and a test can look it up by
    // transaction.
    EXPECT_EQ(backend.signIn(backend.lastTransaction())->provider, QStringLiteral("google"));
}

TEST_F(FakeBackendTest, tokensRefreshRotateAndLogoutRevokes)
{
    const QJsonObject credentials = backend.issueCredentials();
    const QString refresh = credentials.value(QStringLiteral("refreshToken")).toString();
    const auto refreshed = http("POST", QStringLiteral("/v1/auth/refresh"),
                                QJsonObject { { QStringLiteral("refreshToken"), refresh } });
    ASSERT_EQ(refreshed.status, 200);
    // The first refresh replaced this token, so using it again has to fail. Together with the
    // success above, this shows that each refresh token works for one refresh.
    EXPECT_EQ(http("POST", QStringLiteral("/v1/auth/refresh"),
                   QJsonObject { { QStringLiteral("refreshToken"), refresh } })
                  .status,
              401)
        << "a used refresh token is spent";
    // From here on the test uses the access token of the refreshed set, so the logout also shows
    // that the new token is a working one.
    const QString access = refreshed.json().value(QStringLiteral("accessToken")).toString();
    EXPECT_EQ(http("POST", QStringLiteral("/v1/auth/logout"), QJsonObject(), access).status, 200);
    EXPECT_EQ(http("POST", QStringLiteral("/v1/sessions"), QJsonObject(), access).status, 401);
}

// scripts/run starts the stand-in anew on the same origin: the sign-ins of
// its last run hold there, from hashes that never show a token.
TEST_F(FakeBackendTest, aStandInStartedAgainTakesTheTokensOfItsLastRun)
{
    int changes = 0;
    backend.tokensChanged = [&] { ++changes; };
    const QJsonObject credentials = backend.issueCredentials();
    // One set of credentials gives one notice, although it holds two tokens.
    EXPECT_EQ(changes, 1);
    const QString access = credentials.value(QStringLiteral("accessToken")).toString();
    const QString refresh = credentials.value(QStringLiteral("refreshToken")).toString();
    // What a run would hand to the next one. The two checks below look for the tokens in its text,
    // where they must not appear.
    const QJsonObject kept = backend.tokens();
    const QByteArray written = QJsonDocument(kept).toJson();
    EXPECT_FALSE(written.contains(access.toUtf8()));
    EXPECT_FALSE(written.contains(refresh.toUtf8()));

    // This second backend does not listen; its token checks are called directly. It must first
    // refuse the access token, so that the later success can only come from acceptTokens().
    FakeBackend again;
    EXPECT_FALSE(again.accessTokenValid(access));
    again.acceptTokens(kept);
    EXPECT_TRUE(again.accessTokenValid(access));
    EXPECT_TRUE(again.refreshTokenValid(refresh));
    // The two kinds have to stay apart in the saved form, or a refresh token could open the
    // endpoints after a restart.
    EXPECT_FALSE(again.accessTokenValid(refresh)) << "a refresh token is no access token";
}

TEST_F(FakeBackendTest, sessionEndpointsCheckTheirBodies)
{
    const QString token = signedInToken();
    // One id runs through all the cases, so the lists at the end can be compared with exactly one
    // entry.
    const QString id = upperUuid();
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        std::optional<QJsonObject> body;
        int status;
    };
    const std::vector<Case> cases {
        { "registration with consent", "POST", QStringLiteral("/v1/sessions"),
          QJsonObject { { QStringLiteral("id"), id },
                        { QStringLiteral("consent"), true },
                        { QStringLiteral("consentVersion"), QStringLiteral("1") } },
          200 },
        { "registration with a numeric consent version is refused", "POST",
          QStringLiteral("/v1/sessions"),
          QJsonObject { { QStringLiteral("id"), id },
                        { QStringLiteral("consent"), true },
                        { QStringLiteral("consentVersion"), 1 } },
          400 },
        { "registration with a lower-case id is refused", "POST", QStringLiteral("/v1/sessions"),
          QJsonObject { { QStringLiteral("id"), id.toLower() },
                        { QStringLiteral("consent"), true },
                        { QStringLiteral("consentVersion"), QStringLiteral("1") } },
          400 },
        { "deletion of a session", "DELETE", QStringLiteral("/v1/sessions/") + id, std::nullopt,
          200 },
        { "a ticket for a session", "POST", QStringLiteral("/v1/live/ticket"),
          QJsonObject { { QStringLiteral("sessionID"), id } }, 200 },
        { "notes without segments", "POST", QStringLiteral("/v1/notes"),
          QJsonObject { { QStringLiteral("sessionID"), id },
                        { QStringLiteral("revision"), 0 },
                        { QStringLiteral("segments"), QJsonArray() } },
          200 },
        { "cancelling an answer", "DELETE", QStringLiteral("/v1/assist/") + id, std::nullopt, 200 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(http(c.method, c.path, c.body, token).status, c.status);
        // The same request goes out again without a token. The answer is 401 even where the body
        // is faulty, so the token is checked before the body.
        EXPECT_EQ(http(c.method, c.path, c.body).status, 401) << "without a bearer token";
    }
    // The table sends this id for registration three times with a token and three times without.
    // One entry means that the refused attempts left no trace.
    EXPECT_EQ(backend.registeredSessions(), QStringList { id });
    EXPECT_EQ(backend.deletedSessions(), QStringList { id });
    EXPECT_EQ(backend.cancelledAnswers(), QStringList { id });
    const auto ticket = http("POST", QStringLiteral("/v1/live/ticket"),
                             QJsonObject { { QStringLiteral("sessionID"), id } }, token)
                            .json();
    // These numbers describe the audio a client has to send: one channel with 24000 samples a
    // second, each a signed 16-bit value.
    EXPECT_EQ(ticket.value(QStringLiteral("sampleRate")).toInt(), 24000);
    EXPECT_EQ(ticket.value(QStringLiteral("channels")).toInt(), 1);
    EXPECT_EQ(ticket.value(QStringLiteral("format")).toString(), QStringLiteral("pcm_s16le"));
}

TEST_F(FakeBackendTest, notesAreGroundedInTheSentSegments)
{
    // A random id, so its return as a source of the first point below can only come from the
    // request.
    const QString segment = upperUuid();
    const auto reply
        = http("POST", QStringLiteral("/v1/notes"),
               QJsonObject { { QStringLiteral("sessionID"), upperUuid() },
                             { QStringLiteral("revision"), 4 },
                             { QStringLiteral("segments"),
                               QJsonArray { QJsonObject {
                                   { QStringLiteral("id"), segment },
                                   { QStringLiteral("text"), QStringLiteral("Hello") } } } } },
               signedInToken());
    ASSERT_EQ(reply.status, 200);
    const QJsonObject notes = reply.json().value(QStringLiteral("notes")).toObject();
    // The revision sent, 4, comes back as the revision of the transcript on which the notes are
    // based.
    EXPECT_EQ(notes.value(QStringLiteral("transcriptRevision")).toInt(), 4);
    EXPECT_EQ(notes[QStringLiteral("points")][0][QStringLiteral("sourceIDs")][0].toString(),
              segment);
    EXPECT_TRUE(notes.value(QStringLiteral("summary")).isString());
    EXPECT_TRUE(notes.value(QStringLiteral("promptVersion")).isString());
}

TEST_F(FakeBackendTest, scriptedRepliesAreUsedOnceInOrderThenTheDefault)
{
    const QString token = signedInToken();
    // Two replies are queued for the same route. They must be used in this order, after which the
    // third request gets the normal answer.
    backend.queueReply("POST", QStringLiteral("/v1/live/ticket"),
                       FakeReply::error(503, QStringLiteral("Busy.")));
    backend.queueReply("POST", QStringLiteral("/v1/live/ticket"), FakeReply::raw(502, "<html/>"));
    const QJsonObject body { { QStringLiteral("sessionID"), upperUuid() } };
    EXPECT_EQ(http("POST", QStringLiteral("/v1/live/ticket"), body, token).status, 503);
    EXPECT_EQ(http("POST", QStringLiteral("/v1/live/ticket"), body, token).status, 502);
    EXPECT_EQ(http("POST", QStringLiteral("/v1/live/ticket"), body, token).status, 200);
    // Requests met by a scripted reply are recorded like the others, so a test can script a
    // failure and still inspect what was sent.
    EXPECT_EQ(backend.requestsTo("POST", QStringLiteral("/v1/live/ticket")).size(), 3);
    EXPECT_EQ(backend.requestsTo("POST", QStringLiteral("/v1/live/ticket")).first().json(), body);
}

TEST_F(FakeBackendTest, delayedAndDroppedReplies)
{
    FakeReply slow = FakeReply::json(QJsonObject { { QStringLiteral("id"), QStringLiteral("x") } });
    // The delay is given in seconds, so 0.2 here matches the 200 milliseconds measured below.
    slow.delay = 0.2;
    backend.queueReply("GET", QStringLiteral("/v1/slow"), slow);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(http("GET", QStringLiteral("/v1/slow")).status, 200);
    // Only the lower bound is checked, as a busy machine may well take longer.
    EXPECT_GE(timer.elapsed(), 200);

    backend.queueReply("GET", QStringLiteral("/v1/broken"), FakeReply::dropped());
    // A dropped reply closes the connection without an HTTP answer, and Qt reports that as a
    // network error and not as a status.
    EXPECT_EQ(http("GET", QStringLiteral("/v1/broken")).error,
              QNetworkReply::RemoteHostClosedError);
}

TEST_F(FakeBackendTest, answerStreamSendsDeltasThenCompletedAsTheyHappen)
{
    // Leaves 20 milliseconds between the pieces, enough for the client to read them separately.
    // Without a gap several events could arrive in one read, and the count below would mean
    // little.
    backend.setStreamGap(0.02);
    const QString id = upperUuid();
    const auto reply = http("POST", QStringLiteral("/v1/assist"),
                            QJsonObject { { QStringLiteral("requestID"), id },
                                          { QStringLiteral("context"), QJsonObject() } },
                            signedInToken());
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers.value("content-type"), QByteArray("text/event-stream"));
    EXPECT_GT(reply.reads, 3) << "the events arrive one by one, not as one body";
    QStringList types;
    QString text;
    for (const QByteArray &line : reply.body.split('\n')) {
        // Events are separated by blank lines, which also come out of the split.
        if (line.isEmpty())
            continue;
        ASSERT_TRUE(line.startsWith("data: "));
        // Cuts off the six characters of "data: " to leave the JSON.
        const QJsonObject event = QJsonDocument::fromJson(line.mid(6)).object();
        EXPECT_EQ(event.value(QStringLiteral("requestID")).toString(), id);
        types << event.value(QStringLiteral("type")).toString();
        text += event.value(QStringLiteral("text")).toString();
    }
    EXPECT_EQ(types.last(), QStringLiteral("completed"));
    // With the last event known to be the completed one, this says that all the events before it
    // are deltas.
    EXPECT_EQ(types.count(QStringLiteral("delta")), types.size() - 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Start with the situation")));
}

TEST_F(FakeBackendTest, automaticStreamPreviewsThenCompletesWithTheCandidateQuestion)
{
    const QString id = upperUuid();
    // The candidate is named by the id of a segment in the context. The backend has to find that
    // segment to take the question from its text.
    const QString candidate = upperUuid();
    const auto reply = http(
        "POST", QStringLiteral("/v1/assist/automatic"),
        QJsonObject {
            { QStringLiteral("requestID"), id },
            { QStringLiteral("sessionID"), upperUuid() },
            { QStringLiteral("candidateID"), candidate },
            { QStringLiteral("requested"), false },
            { QStringLiteral("context"),
              QJsonObject { { QStringLiteral("segments"),
                              QJsonArray { QJsonObject {
                                  { QStringLiteral("id"), candidate },
                                  { QStringLiteral("text"), QStringLiteral("Why us?") } } } } } } },
        signedInToken());
    ASSERT_EQ(reply.status, 200);
    const QList<QByteArray> lines = reply.body.split('\n');
    QList<QJsonObject> events;
    for (const QByteArray &line : lines) {
        // Keeps the data lines and passes over the blank ones between them.
        if (line.startsWith("data: "))
            events << QJsonDocument::fromJson(line.mid(6)).object();
    }
    // There must be exactly two events, so the fixed indexes below are in range.
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].value(QStringLiteral("type")).toString(), QStringLiteral("preview"));
    EXPECT_EQ(events[1].value(QStringLiteral("type")).toString(), QStringLiteral("completed"));
    const QJsonObject result = events[1].value(QStringLiteral("result")).toObject();
    EXPECT_EQ(result.value(QStringLiteral("decision")).toString(), QStringLiteral("suggest"));
    EXPECT_EQ(result.value(QStringLiteral("question")).toString(), QStringLiteral("Why us?"));
    // The suggestion has to name the segment it rests on, which here is the candidate itself.
    EXPECT_EQ(result.value(QStringLiteral("sourceIDs")).toArray(), QJsonArray { candidate });
}

TEST_F(FakeBackendTest, cancellingAnAnswerEndsItsStream)
{
    // A wide gap keeps the stream open long enough for the cancellation to reach the backend
    // before the last event.
    backend.setStreamGap(0.2);
    const QString token = signedInToken();
    const QString id = upperUuid();
    // The request is built by hand because http() would wait for the end of the stream, and the
    // cancellation has to happen in the middle.
    QNetworkRequest request(QUrl(backend.origin() + QStringLiteral("/v1/assist")));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> stream(
        network.post(request,
                     QJsonDocument(QJsonObject { { QStringLiteral("requestID"), id },
                                                 { QStringLiteral("context"), QJsonObject() } })
                         .toJson(QJsonDocument::Compact)));
    // Waits for the first bytes, so the answer is known to be running when it is cancelled.
    QCoro::waitFor(qCoro(stream.get(), &QNetworkReply::readyRead));
    EXPECT_EQ(http("DELETE", QStringLiteral("/v1/assist/") + id, std::nullopt, token).status, 200);
    // The stream has to end through the cancellation, and only then is its content judged. Looking
    // earlier, the completed event would be missing in any case.
    QCoro::waitFor(qCoro(stream.get()).waitForFinished());
    EXPECT_FALSE(stream->readAll().contains("\"completed\"")) << "the stream ran to its end";
    EXPECT_EQ(backend.cancelledAnswers(), QStringList { id });
}

TEST_F(FakeBackendTest, scriptedStreamCanBreakMidway)
{
    // Each entry becomes a line of its own, so one event takes two of them: the data line and the
    // blank line after it.
    FakeReply reply
        = FakeReply::lines({ "data: {\"type\":\"delta\"}", "", "data: {\"type\":\"delta\"}", "" });
    // Breaking after two pieces lets exactly the first event through.
    reply.dropAfterChunks = 2;
    backend.queueReply("POST", QStringLiteral("/v1/assist"), reply);
    const auto result = http("POST", QStringLiteral("/v1/assist"), QJsonObject(), signedInToken());
    // The status was sent before the break, so it is still 200. A client has to notice from the
    // missing end that the stream failed.
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, QByteArray("data: {\"type\":\"delta\"}\n\n"));
}

TEST_F(FakeBackendTest, liveSocketOnTheSamePortFollowsTheProtocol)
{
    const QString session = upperUuid();
    QWebSocket *socket = openLive();
    ASSERT_EQ(socket->state(), QAbstractSocket::ConnectedState);
    // The ticket and the start message must name the same session.
    send(socket, start(ticketFor(session), session));
    bool binary = false;
    EXPECT_EQ(nextEvent(socket, &binary).value(QStringLiteral("type")).toString(),
              QStringLiteral("ready"));
    EXPECT_TRUE(binary);

    // This is the server's end of the connection, through which the test sends events and reads
    // what arrived.
    FakeLiveConnection *live = backend.lastLiveConnection();
    ASSERT_NE(live, nullptr);
    // The 960 zero bytes are 480 samples of 16 bits, or 20 milliseconds of silence at 24000
    // samples a second. The sequence starts at 7 to show that it need not begin at 0.
    send(socket,
         QJsonObject {
             { QStringLiteral("type"), QStringLiteral("audio") },
             { QStringLiteral("track"), QStringLiteral("system") },
             { QStringLiteral("sequence"), 7 },
             { QStringLiteral("timestamp"), 0.25 },
             { QStringLiteral("pcm"), QString::fromLatin1(QByteArray(960, '\0').toBase64()) } });
    send(socket, QJsonObject { { QStringLiteral("type"), QStringLiteral("pause") } });
    send(socket, QJsonObject { { QStringLiteral("type"), QStringLiteral("resume") } });
    // Resuming is answered with another ready, just as the start was.
    EXPECT_EQ(nextEvent(socket).value(QStringLiteral("type")).toString(), QStringLiteral("ready"));

    QJsonObject segment { { QStringLiteral("id"), upperUuid() },
                          { QStringLiteral("track"), QStringLiteral("system") },
                          { QStringLiteral("startMS"), 0 },
                          { QStringLiteral("endMS"), 900 },
                          { QStringLiteral("revision"), 1 },
                          { QStringLiteral("text"), QStringLiteral("Hi") },
                          { QStringLiteral("final"), true },
                          { QStringLiteral("sequenceStart"), 7 },
                          { QStringLiteral("sequenceEnd"), 7 } };
    live->sendTranscript(segment);
    const QJsonObject transcript = nextEvent(socket);
    EXPECT_EQ(transcript.value(QStringLiteral("type")).toString(), QStringLiteral("transcript"));
    // The whole segment is compared, so the backend may neither drop nor add a member on the way.
    EXPECT_EQ(transcript.value(QStringLiteral("segment")).toObject(), segment);

    send(socket, QJsonObject { { QStringLiteral("type"), QStringLiteral("stop") } });
    EXPECT_EQ(nextEvent(socket).value(QStringLiteral("type")).toString(),
              QStringLiteral("completed"));
    socket->close(QWebSocketProtocol::CloseCodeNormal);
    // The close has to reach the server's end before the close code and the list of messages are
    // read.
    QCoro::waitFor(qCoro(live, &FakeLiveConnection::disconnected));

    QStringList types;
    // The backend keeps each message in the order of arrival, including pause, for which the test
    // awaits no event.
    for (const auto &message : live->received()) {
        EXPECT_TRUE(message.binary);
        types << message.json.value(QStringLiteral("type")).toString();
    }
    EXPECT_EQ(
        types,
        (QStringList { QStringLiteral("start"), QStringLiteral("audio"), QStringLiteral("pause"),
                       QStringLiteral("resume"), QStringLiteral("stop") }));
    EXPECT_EQ(live->receivedOfType(QStringLiteral("audio"))
                  .first()
                  .value(QStringLiteral("sequence"))
                  .toInt(),
              7);
    EXPECT_EQ(live->clientCloseCode(), std::optional(QWebSocketProtocol::CloseCodeNormal));
}

TEST_F(FakeBackendTest, liveStartIsAnsweredAsScripted)
{
    struct Case {
        const char *name;
        // Changes the backend's behaviour before the connection is opened. An empty function
        // leaves the normal behaviour in place.
        std::function<void(FakeLiveBehaviour &)> script;
        bool validTicket;
        QString expectedType; // empty: no event, the socket closes
        QString expectedCode;
        // The last two members have defaults, so the rows that need nothing special can leave them
        // out.
        bool expectBinary = true;
        bool repeatedSource = false;
    };
    const std::vector<Case> cases {
        { "an unknown ticket gets a session_revoked error", [](FakeLiveBehaviour &) {}, false,
          QStringLiteral("error"), QStringLiteral("session_revoked") },
        { "a scripted rejection carries its code",
          [](FakeLiveBehaviour &b) { b.onStart = FakeLiveBehaviour::OnStart::error; }, true,
          QStringLiteral("error"), QStringLiteral("speech_rejected") },
        { "a scripted close ends the connection",
          [](FakeLiveBehaviour &b) { b.onStart = FakeLiveBehaviour::OnStart::close; },
          true,
          {},
          {} },
        { "events can come as text messages",
          [](FakeLiveBehaviour &b) { b.textEvents = true; },
          true,
          QStringLiteral("ready"),
          {},
          false },
        { "a start naming a source twice is refused", [](FakeLiveBehaviour &) {}, true,
          QStringLiteral("error"), QStringLiteral("invalid_request"), true, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the default behaviour each time; otherwise the script of one case would
        // still apply in the next.
        backend.liveBehaviour() = FakeLiveBehaviour {};
        c.script(backend.liveBehaviour());
        const QString session = upperUuid();
        QWebSocket *socket = openLive();
        // "forged" was not issued by the ticket endpoint, so the backend knows no session for it.
        QJsonObject message
            = start(c.validTicket ? ticketFor(session) : QStringLiteral("forged"), session);
        if (c.repeatedSource)
            message[QStringLiteral("sources")]
                = QJsonArray { QStringLiteral("system"), QStringLiteral("system") };
        send(socket, message);
        bool binary = false;
        const QJsonObject event = nextEvent(socket, &binary);
        if (c.expectedType.isEmpty()) {
            // nextEvent returns early and empty when the socket closes. The state is checked as
            // well, because an empty result could also mean that five seconds passed.
            EXPECT_TRUE(event.isEmpty());
            EXPECT_NE(socket->state(), QAbstractSocket::ConnectedState);
            continue;
        }
        EXPECT_EQ(event.value(QStringLiteral("type")).toString(), c.expectedType);
        EXPECT_EQ(event.value(QStringLiteral("code")).toString(), c.expectedCode);
        EXPECT_EQ(binary, c.expectBinary);
    }
}

TEST_F(FakeBackendTest, liveConnectionCanBeDroppedByTheTest)
{
    const QString session = upperUuid();
    QWebSocket *socket = openLive();
    send(socket, start(ticketFor(session), session));
    // Waits for the answer to the start, so the backend has a running connection to drop.
    nextEvent(socket);
    backend.lastLiveConnection()->drop();
    // The socket may have noticed the drop already. Waiting for a signal that has been sent before
    // would not end, so the state is asked first.
    if (socket->state() == QAbstractSocket::ConnectedState)
        QCoro::waitFor(qCoro(socket, &QWebSocket::disconnected));
    EXPECT_NE(socket->state(), QAbstractSocket::ConnectedState);
}

TEST_F(FakeBackendTest, demoTranscriptsFollowTheAudio)
{
    // Makes the backend produce a transcript segment of its own after three audio messages.
    backend.liveBehaviour().transcriptEveryFrames = 3;
    const QString session = upperUuid();
    QWebSocket *socket = openLive();
    send(socket, start(ticketFor(session), session));
    nextEvent(socket);
    // Sends the sequences 10, 11 and 12 with the timestamps 1.0, 1.5 and 2.0 seconds. The segment
    // must span them, from 1000 to 2000 milliseconds and from 10 to 12. The audio itself is empty,
    // so the times can only come from the timestamps.
    for (int i = 0; i < 3; ++i)
        send(socket,
             QJsonObject { { QStringLiteral("type"), QStringLiteral("audio") },
                           { QStringLiteral("track"), QStringLiteral("system") },
                           { QStringLiteral("sequence"), 10 + i },
                           { QStringLiteral("timestamp"), 1.0 + i * 0.5 },
                           { QStringLiteral("pcm"), QString() } });
    const QJsonObject segment = nextEvent(socket).value(QStringLiteral("segment")).toObject();
    EXPECT_EQ(segment.value(QStringLiteral("track")).toString(), QStringLiteral("system"));
    EXPECT_EQ(segment.value(QStringLiteral("startMS")).toInt(), 1000);
    EXPECT_EQ(segment.value(QStringLiteral("endMS")).toInt(), 2000);
    EXPECT_EQ(segment.value(QStringLiteral("sequenceStart")).toInt(), 10);
    EXPECT_EQ(segment.value(QStringLiteral("sequenceEnd")).toInt(), 12);
    EXPECT_TRUE(segment.value(QStringLiteral("final")).toBool());
}

TEST_F(FakeBackendTest, scriptedUpgradeRefusalFailsTheHandshake)
{
    // A WebSocket begins as an HTTP GET, so its refusal is scripted through the same queue as any
    // other reply.
    backend.queueReply("GET", QStringLiteral("/v1/live"),
                       FakeReply::error(503, QStringLiteral("Speech is down.")));
    QWebSocket *refused = openLive();
    EXPECT_NE(refused->state(), QAbstractSocket::ConnectedState);
    // The refused handshake is recorded as a request to this path, and no second attempt was made
    // on its own.
    EXPECT_EQ(backend.requestsTo("GET", QStringLiteral("/v1/live")).size(), 1);
    EXPECT_EQ(openLive()->state(), QAbstractSocket::ConnectedState) << "the refusal applies once";
}

TEST_F(FakeBackendTest, otherWebSocketPathsAreRefused)
{
    // The text is put directly after /v1/live, so this asks for /v1/live/elsewhere.
    QWebSocket *socket = openLive(QStringLiteral("/elsewhere"));
    // The refusal may come during the handshake or just after it. A socket that is still connected
    // is given the time to close.
    if (socket->state() == QAbstractSocket::ConnectedState)
        QCoro::waitFor(qCoro(socket, &QWebSocket::disconnected));
    // The backend must not list the refused socket as a live connection, whichever way it was
    // closed.
    EXPECT_TRUE(backend.liveConnections().isEmpty());
}

TEST(FakeBackendProgram, servesOnTheGivenPort)
{
    // The program is looked for relative to the test binary, in a support directory next to the
    // one that holds the tests.
    const QString program = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../support/tesrano-fake-backend");
    QProcess process;
    // Port 0 lets the system choose a free port, so the real address has to be read from the
    // program's output.
    process.start(program, { QStringLiteral("--port"), QStringLiteral("0") });
    ASSERT_TRUE(process.waitForStarted(5000)) << program.toStdString();
    ASSERT_TRUE(process.waitForReadyRead(5000));
    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    // Whatever stands before the address on that line is skipped. The line was trimmed, so no line
    // break ends up in the URL built from it.
    const qsizetype at = line.indexOf(QStringLiteral("http://127.0.0.1:"));
    ASSERT_GE(at, 0) << line.toStdString();
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(line.mid(at) + QStringLiteral("/v1/auth/refresh")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray("{}")));
    QCoro::waitFor(qCoro(reply.get()).waitForFinished());
    // The body has no refresh token, so a backend that works answers 401. That is enough to show
    // that the program serves the protocol on the port it printed.
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
    process.terminate();
    process.waitForFinished(5000);

    QProcess refused;
    // Ports end at 65535, so 70000 has to be refused with exit code 2 and without the program
    // staying up to serve.
    refused.start(program, { QStringLiteral("--port"), QStringLiteral("70000") });
    ASSERT_TRUE(refused.waitForFinished(5000));
    EXPECT_EQ(refused.exitCode(), 2);
}

// The HTTP client of AuthService against the fake backend over loopback:
// request building, sending, decoding and the mapping of failures.

#include "AuthTestFixture.h"

#include <QJsonDocument>
#include <QTcpServer>

namespace {

// The text expected when a failed reply has no usable error message of its own.
const QString unavailable = QStringLiteral("Gateway unavailable. Check your connection and setup.");

// Answers the same path for three methods without looking at the request. The tests then judge the
// request as the backend recorded it, not the answer.
void installProbe(FakeBackend &backend)
{
    for (const QByteArray &method :
         { QByteArrayLiteral("GET"), QByteArrayLiteral("POST"), QByteArrayLiteral("DELETE") })
        backend.setHandler(method, QStringLiteral("/v1/probe"), [](const FakeHttpRequest &) {
            return FakeReply::json(QJsonObject { { QStringLiteral("ok"), true } });
        });
}

} // namespace

TEST_F(AuthTest, requestShapeFollowsBodyAndMethod)
{
    struct Case {
        const char *name;
        // An empty optional means no body at all, while an empty object is a body of two bytes,
        // and the difference decides between GET and POST when no method is given.
        std::optional<QJsonObject> body;
        std::optional<QByteArray> method;
        QByteArray expectedMethod;
        std::optional<QByteArray> expectedBody;
    };
    const std::vector<Case> cases {
        { "a body without a method is a POST", QJsonObject { { QStringLiteral("a"), 1 } },
          std::nullopt, "POST", QByteArray(R"({"a":1})") },
        { "no body and no method is a GET", std::nullopt, std::nullopt, "GET", std::nullopt },
        { "a DELETE carries neither body nor content type", std::nullopt, QByteArray("DELETE"),
          "DELETE", std::nullopt },
        { "an empty object still counts as a body", QJsonObject(), std::nullopt, "POST",
          QByteArray("{}") },
    };
    installProbe(backend);
    auto auth = signedIn();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in and the earlier cases may have left requests in the log, so the check is for
        // exactly one more.
        const auto before = backend.requests().size();
        // The last argument asks for authentication; with false, as in the sign-in request further
        // down, no bearer token is attached.
        const auto reply
            = QCoro::waitFor(auth->request(QStringLiteral("/v1/probe"), c.body, c.method, true));
        ASSERT_TRUE(reply) << reply.error().description().toStdString();
        ASSERT_EQ(backend.requests().size(), before + 1);
        const FakeHttpRequest &sent = backend.requests().last();
        EXPECT_EQ(sent.method, c.expectedMethod);
        EXPECT_EQ(sent.path, QStringLiteral("/v1/probe"));
        EXPECT_EQ(sent.bearer(), auth->credentials()->accessToken);
        if (c.expectedBody) {
            EXPECT_EQ(sent.body, *c.expectedBody);
            EXPECT_EQ(sent.header("content-type"), QByteArray("application/json"));
        } else {
            EXPECT_TRUE(sent.body.isEmpty());
            EXPECT_FALSE(sent.headers.contains("content-type"));
        }
        EXPECT_FALSE(sent.headers.contains("cookie"));
    }
}

TEST_F(AuthTest, originWithTrailingSlashGivesOneSlashBeforeThePath)
{
    installProbe(backend);
    auto auth = makeAuth(false);
    // Simply joining this origin and the path would give //v1/probe, which is not the route the
    // probe answers.
    auth->setBaseURL(backend.origin() + QLatin1Char('/'));
    const auto reply = QCoro::waitFor(
        auth->request(QStringLiteral("/v1/probe"), std::nullopt, std::nullopt, false));
    ASSERT_TRUE(reply) << reply.error().description().toStdString();
    EXPECT_EQ(backend.requests().last().path, QStringLiteral("/v1/probe"));
}

TEST_F(AuthTest, unauthenticatedRequestWorksSignedOutAndCarriesNoBearer)
{
    auto auth = makeAuth();
    // This is the call that begins a sign-in, so it has to work before any credentials exist. The
    // challenge has 43 characters, the length of 32 bytes in base64url without padding.
    const auto reply = QCoro::waitFor(
        auth->request(QStringLiteral("/v1/auth/desktop/start"),
                      QJsonObject { { QStringLiteral("challenge"), QString(43, QLatin1Char('c')) },
                                    { QStringLiteral("state"), QStringLiteral("s") },
                                    { QStringLiteral("installation"), QStringLiteral("i") },
                                    { QStringLiteral("redirect"),
                                      QStringLiteral("com.tesrano.desktop:/auth/callback") },
                                    { QStringLiteral("provider"), QString() },
                                    { QStringLiteral("email"), QString() } },
                      std::nullopt, false));
    ASSERT_TRUE(reply) << reply.error().description().toStdString();
    EXPECT_TRUE(reply->value.toObject().value(QStringLiteral("transaction")).isString());
    EXPECT_FALSE(backend.requests().last().headers.contains("authorization"));
}

TEST_F(AuthTest, authenticatedRequestWithoutCredentialsFailsBeforeSending)
{
    auto auth = makeAuth();
    // The method and the authentication flag are left to their defaults, and the default is an
    // authenticated request.
    const auto reply = QCoro::waitFor(auth->request(QStringLiteral("/v1/sessions"), QJsonObject()));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, RequestErrorKind::gateway);
    EXPECT_EQ(reply.error().description(), QStringLiteral("Sign in to use cloud processing."));
    // The error must come from the client itself; a request sent without a token and refused by
    // the server would show up here.
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(AuthTest, invalidOriginFailsBeforeTheTokenIsAskedFor)
{
    auto auth = makeAuth();
    // Two things are wrong at once: the service is signed out and the origin is plain HTTP to a
    // remote host. The HTTPS message below shows that the origin is checked first, as otherwise
    // the request to sign in would appear.
    auth->setBaseURL(QStringLiteral("http://example.com"));
    const auto reply = QCoro::waitFor(auth->request(QStringLiteral("/v1/sessions"), QJsonObject()));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().description(),
              QStringLiteral("HTTPS is required. Debug builds also support localhost."));
}

TEST_F(AuthTest, failedRepliesMapToTheirErrors)
{
    struct Case {
        const char *name;
        FakeReply reply;
        RequestErrorKind kind;
        QString message; // empty: any message
    };
    const std::vector<Case> cases {
        { "400 with an error message gives exactly that text",
          FakeReply::error(400, QStringLiteral("Consent is required."),
                           QStringLiteral("consent_required")),
          RequestErrorKind::gateway, QStringLiteral("Consent is required.") },
        { "an empty server message is taken as it is", FakeReply::error(409, QString()),
          RequestErrorKind::gateway, QString() },
        { "502 with an HTML page is unavailable", FakeReply::raw(502, "<html>bad gateway</html>"),
          RequestErrorKind::gateway, unavailable },
        { "500 with an empty body is unavailable", FakeReply::raw(500, ""),
          RequestErrorKind::gateway, unavailable },
        { "an error member that is a text is unavailable",
          FakeReply::json(QJsonObject { { QStringLiteral("error"), QStringLiteral("nope") } }, 400),
          RequestErrorKind::gateway, unavailable },
        { "200 with an empty body is a decoding error",
          FakeReply::raw(200, "", "application/json"),
          RequestErrorKind::decoding,
          {} },
        { "204 is a decoding error", FakeReply::raw(204, "", ""), RequestErrorKind::decoding, {} },
        { "200 with a body that is not JSON is a decoding error",
          FakeReply::raw(200, "{\"id\":", "application/json"),
          RequestErrorKind::decoding,
          {} },
        { "a dropped connection is a transport error",
          FakeReply::dropped(),
          RequestErrorKind::transport,
          {} },
    };
    // One service goes through all the cases, so each also shows that the failure before it did no
    // lasting harm.
    auto auth = signedIn();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A scripted reply is used up by one request, so each case queues its own and the next
        // starts clean.
        backend.queueReply("POST", QStringLiteral("/v1/sessions"), c.reply);
        const auto reply
            = QCoro::waitFor(auth->request(QStringLiteral("/v1/sessions"), QJsonObject()));
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error().kind, c.kind) << toString(reply.error().kind).toStdString();
        EXPECT_FALSE(reply.error().failure.code) << "a code of the server's body is never read";
        // Gateway errors are compared word for word, which includes the 409 case whose description
        // must stay empty. For transport and decoding errors the wording is left open, but there
        // has to be one.
        if (c.kind == RequestErrorKind::gateway)
            EXPECT_EQ(reply.error().description(), c.message);
        else
            EXPECT_FALSE(reply.error().description().isEmpty());
        EXPECT_TRUE(auth->credentials()) << "a failed request changes nothing in the service";
    }
}

// A connection that breaks partway through a body of known length: the
// network library ends such a reply with an error or, depending on when it
// sees the close, as if the close had ended it. The part that arrives is valid
// JSON by itself, so a cut-off reply taken as whole would pass for an answer.
TEST_F(AuthTest, replyCutShortOfItsLengthIsATransportErrorHoweverTheCloseIsSeen)
{
    // Written as a stream: the head and the first part at once, the break a
    // moment later, most often after the client has read them.
    FakeReply cut;
    cut.streamed = true;
    // Announces 64 bytes while the chunk below has 11, so the client can tell from the length that
    // something is missing.
    cut.headers.append({ "Content-Length", QByteArray("64") });
    cut.chunks = { R"({"ok":true})" };
    cut.chunkGap = 0.05;
    // Closes the connection after the single chunk, with the announced length still unmet.
    cut.dropAfterChunks = 1;
    auto auth = signedIn();
    // Which way the library sees the close varies from one reply to the next.
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        // Queued again for each attempt, since the request before has used up the last one.
        backend.queueReply("POST", QStringLiteral("/v1/sessions"), cut);
        const auto reply
            = QCoro::waitFor(auth->request(QStringLiteral("/v1/sessions"), QJsonObject()));
        ASSERT_FALSE(reply) << "a reply cut short passed for a whole one";
        EXPECT_EQ(reply.error().kind, RequestErrorKind::transport)
            << toString(reply.error().kind).toStdString();
        EXPECT_FALSE(reply.error().description().isEmpty());
    }
}

TEST_F(AuthTest, nullReplyOfADeleteDecodes)
{
    auto auth = signedIn();
    // A bare null is JSON but neither an object nor an array. It has to pass as an answer, unlike
    // the empty body in the failure table, which is a decoding error.
    backend.queueReply("DELETE", QStringLiteral("/v1/sessions/X"),
                       FakeReply::raw(200, "null", "application/json"));
    const auto reply = QCoro::waitFor(
        auth->request(QStringLiteral("/v1/sessions/X"), std::nullopt, QByteArray("DELETE")));
    ASSERT_TRUE(reply) << reply.error().description().toStdString();
    EXPECT_TRUE(reply->value.isNull());
}

TEST_F(AuthTest, authenticatedRequestDoesNotFollowARedirectToAnotherOrigin)
{
    FakeBackend elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    auto auth = signedIn();
    // Status 307 asks for the same method and body at the new address, so a client that followed
    // it would send the whole POST again, possibly with its bearer token.
    FakeReply redirect = FakeReply::raw(307, "");
    redirect.headers.append(
        { "Location", (elsewhere.origin() + QStringLiteral("/v1/sessions")).toUtf8() });
    backend.queueReply("POST", QStringLiteral("/v1/sessions"), redirect);
    const auto reply = QCoro::waitFor(auth->request(QStringLiteral("/v1/sessions"), QJsonObject()));
    // The redirect itself counts as a failed request; its target is not tried.
    EXPECT_FALSE(reply);
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the bearer token went to another origin";
}

TEST_F(AuthTest, failureReadsOnlyTheErrorMessage)
{
    EXPECT_EQ(
        AuthService::failure(R"({"error":{"message":"Quota reached.","code":"quota"}})").message,
        QStringLiteral("Quota reached."));
    // A message that is a number is not turned into text; the general wording takes its place.
    EXPECT_EQ(AuthService::failure(R"({"error":{"message":7}})").message, unavailable);
    // The error member sits inside an array here. It is looked for directly in a top-level object,
    // so this falls back as well.
    EXPECT_EQ(AuthService::failure(R"([{"error":{"message":"x"}}])").message, unavailable);
}

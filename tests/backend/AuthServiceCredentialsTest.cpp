// The account side of AuthService: stored credentials in the real Secret
// Service, the token refresh ahead of expiry, logout and the binding of
// credentials to their origin.

#include "AuthTestFixture.h"

#include <QJsonDocument>

namespace {

// Appends the outcome once token() ends. A QCoro task starts running when it is called, so several
// calls without a wait between them put several callers inside token() at the same time.
QCoro::Task<> collectToken(AuthService *auth,
                           std::vector<std::expected<QString, RequestError>> *out)
{
    out->push_back(co_await auth->token());
}

} // namespace

TEST_F(AuthTest, tokenRefreshesOnlyWhenThirtySecondsOrLessRemain)
{
    struct Case {
        const char *name;
        qint64 secondsLeft;
        bool refreshes;
    };
    const std::vector<Case> cases {
        { "31 seconds left uses the current token", 31, false },
        { "exactly 30 seconds left refreshes", 30, true },
        { "an expired token refreshes", -600, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto auth = signedIn();
        const DeviceCredentials before = *auth->credentials();
        // Places the clock so that exactly secondsLeft remain: 31 puts it 31 seconds before the
        // expiry, -600 puts it ten minutes after.
        now = auth->expiry().addSecs(-c.secondsLeft);
        // The backend lives for the whole test and its log grows from case to case, so the check
        // below compares the difference and not the total.
        const int refreshesBefore = backend.count("POST", QStringLiteral("/v1/auth/refresh"));
        const auto token = QCoro::waitFor(auth->token());
        ASSERT_TRUE(token) << token.error().description().toStdString();
        EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/auth/refresh")) - refreshesBefore,
                  c.refreshes ? 1 : 0);
        if (c.refreshes) {
            EXPECT_NE(*token, before.accessToken);
            EXPECT_EQ(*token, auth->credentials()->accessToken);
            // The refresh is identified by the old refresh token in its body alone, which is why
            // the check after this one wants no authorization header.
            EXPECT_EQ(backend.requestsTo("POST", QStringLiteral("/v1/auth/refresh")).last().json(),
                      (QJsonObject { { QStringLiteral("refreshToken"), before.refreshToken } }));
            EXPECT_FALSE(backend.requestsTo("POST", QStringLiteral("/v1/auth/refresh"))
                             .last()
                             .headers.contains("authorization"));
        } else {
            EXPECT_EQ(*token, before.accessToken);
        }
    }
}

TEST_F(AuthTest, refreshedCredentialsAreStoredWithExpiryFromTheTimeOfSaving)
{
    auto auth = signedIn();
    // 4000 seconds lie beyond the 3600 that a set of credentials lasts here, so the token() call
    // below has to refresh.
    now = now.addSecs(4000);
    const QDateTime replyTime = now.addSecs(7);
    // The clock jumps by 7 seconds when the refresh request reaches the backend. An expiry counted
    // from the time of asking would come out 7 seconds too early, so the test can tell the two
    // apart.
    QObject::connect(&backend, &FakeBackend::requestReceived,
                     [&](const FakeHttpRequest &) { now = replyTime; });
    const auto token = QCoro::waitFor(auth->token());
    ASSERT_TRUE(token);
    EXPECT_EQ(auth->expiry(), replyTime.addSecs(3600));
    // If nothing was stored, empty bytes go to the decoder instead of an empty optional being
    // read.
    const auto item = StoredCredential::fromJson(stored().value_or(QByteArray()));
    ASSERT_TRUE(item) << item.error().toStdString();
    EXPECT_EQ(item->credentials, *auth->credentials());
    EXPECT_EQ(item->base, backend.origin());
    EXPECT_EQ(item->expiry, replyTime.addSecs(3600));
}

TEST_F(AuthTest, concurrentCallersShareOneRefresh)
{
    auto auth = signedIn();
    now = auth->expiry();
    // The reply is held back for a tenth of a second, so the refresh begun by the first caller is
    // still open when the other two ask.
    FakeReply slow = FakeReply::json(backend.issueCredentials());
    slow.delay = 0.1;
    backend.queueReply("POST", QStringLiteral("/v1/auth/refresh"), slow);
    std::vector<std::expected<QString, RequestError>> tokens;
    // All three calls are made before the first wait. With a wait in between, the first refresh
    // would be over and the later callers would simply get the new token.
    auto a = collectToken(auth.get(), &tokens);
    auto b = collectToken(auth.get(), &tokens);
    auto c = collectToken(auth.get(), &tokens);
    QCoro::waitFor(a);
    QCoro::waitFor(b);
    QCoro::waitFor(c);
    EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/auth/refresh")), 1);
    ASSERT_EQ(tokens.size(), 3u);
    for (const auto &token : tokens) {
        ASSERT_TRUE(token);
        EXPECT_EQ(*token, auth->credentials()->accessToken);
    }
}

TEST_F(AuthTest, failedRefreshKeepsCredentialsAndTheNextCallTriesAgain)
{
    struct Case {
        const char *name;
        FakeReply reply;
        RequestErrorKind kind;
    };
    QJsonObject withoutFixture = backend.issueCredentials();
    // Leaves a reply that is sound JSON with status 200 but lacks one member the credentials need,
    // so the failure comes from decoding and not from the status.
    withoutFixture.remove(QStringLiteral("fixture"));
    const std::vector<Case> cases {
        { "a refused refresh token",
          FakeReply::error(401, QStringLiteral("Refresh token revoked.")),
          RequestErrorKind::gateway },
        { "a reply without fixture does not decode", FakeReply::json(withoutFixture),
          RequestErrorKind::decoding },
        { "no connection", FakeReply::dropped(), RequestErrorKind::transport },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto auth = signedIn();
        const DeviceCredentials before = *auth->credentials();
        const QDateTime expiryBefore = auth->expiry();
        now = expiryBefore;
        // One scripted reply serves both callers. If each sent its own refresh, the second would
        // meet the backend's normal answer and succeed, and the loop below would notice.
        backend.queueReply("POST", QStringLiteral("/v1/auth/refresh"), c.reply);
        std::vector<std::expected<QString, RequestError>> tokens;
        auto a = collectToken(auth.get(), &tokens);
        auto b = collectToken(auth.get(), &tokens);
        QCoro::waitFor(a);
        QCoro::waitFor(b);
        ASSERT_EQ(tokens.size(), 2u);
        for (const auto &token : tokens) {
            ASSERT_FALSE(token);
            EXPECT_EQ(token.error().kind, c.kind);
        }
        EXPECT_EQ(tokens[0].error(), tokens[1].error())
            << "every waiting caller gets the same error";
        EXPECT_EQ(auth->credentials(), before);
        EXPECT_EQ(auth->expiry(), expiryBefore);
        EXPECT_FALSE(auth->message());

        // The clock still stands at the expiry and the scripted reply is used up, so this call
        // refreshes again, now against the normal answer. It can succeed because the failed
        // attempt left the old refresh token in place.
        const auto retried = QCoro::waitFor(auth->token());
        ASSERT_TRUE(retried) << retried.error().description().toStdString();
        const auto refreshes = backend.requestsTo("POST", QStringLiteral("/v1/auth/refresh"));
        // A lower bound, because the log also holds the refreshes of earlier cases; the newest
        // entry is the one that counts.
        ASSERT_GE(refreshes.size(), 2);
        EXPECT_EQ(refreshes.last().json().value(QStringLiteral("refreshToken")).toString(),
                  before.refreshToken);
    }
}

TEST_F(AuthTest, credentialsSurviveARestart)
{
    DeviceCredentials saved;
    QDateTime expiry;
    {
        // The first service is destroyed at the end of this scope, so what the second one knows
        // can come from the keychain alone.
        auto auth = signedIn();
        saved = *auth->credentials();
        expiry = auth->expiry();
    }
    auto restarted = makeAuth();
    ASSERT_TRUE(restarted->credentials());
    EXPECT_EQ(*restarted->credentials(), saved);
    EXPECT_EQ(restarted->expiry(), expiry);
    EXPECT_FALSE(restarted->message());
    const auto token = QCoro::waitFor(restarted->token());
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, saved.accessToken);
}

TEST_F(AuthTest, aServiceGoneBeforeItsStoredCredentialsAreReadEndsItsWaiters)
{
    {
        auto auth = signedIn();
    }
    // A quit right after the start: the read is still under way.
    auto auth = std::make_unique<AuthService>(keychain, true, [this] { return now; });
    std::vector<std::expected<QString, RequestError>> tokens;
    // The returned task is dropped on purpose. The coroutine stays suspended inside token() and
    // writes to tokens when it is resumed.
    collectToken(auth.get(), &tokens);
    ASSERT_TRUE(tokens.empty());
    // No event loop runs between this line and the size check, so the destructor itself has to
    // resume the waiter with an error.
    auth.reset();
    ASSERT_EQ(tokens.size(), 1u) << "the waiter ends with the service, not never";
    ASSERT_FALSE(tokens.front());
    EXPECT_EQ(tokens.front().error().kind, RequestErrorKind::cancelled);
}

TEST_F(AuthTest, storedCredentialThatDoesNotApplyStartsSignedOutAndStays)
{
    struct Case {
        const char *name;
        std::function<QByteArray(const QByteArray &valid)> item;
        QString base; // the origin at restart; empty: the fake backend's
    };
    const std::vector<Case> cases {
        { "saved for another origin, differing only by a trailing slash",
          [](const QByteArray &valid) { return valid; }, QStringLiteral("/") },
        { "bytes that are not JSON",
          [](const QByteArray &) { return QByteArray("\x01\x02not json"); },
          {} },
        { "a stored credential without its expiry",
          [](const QByteArray &valid) {
              QJsonObject object = QJsonDocument::fromJson(valid).object();
              object.remove(QStringLiteral("expiry"));
              return QJsonDocument(object).toJson();
          },
          {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray valid;
        {
            auto auth = signedIn();
            // Keeps the bytes of a good item, from which each case makes its own variant; the
            // first case uses them unchanged and alters the origin instead.
            valid = stored().value_or(QByteArray());
        }
        const QByteArray item = c.item(valid);
        ASSERT_TRUE(QCoro::waitFor(keychain.write(item, QStringLiteral("device-credential"))));
        // For the first case this appends a slash to the origin. It still leads to the same
        // server, but the credentials are bound to the exact text and must not be taken.
        QSettings().setValue(QStringLiteral("gateway.base"), backend.origin() + c.base);
        auto restarted = makeAuth();
        EXPECT_FALSE(restarted->credentials());
        EXPECT_FALSE(restarted->message());
        EXPECT_EQ(stored(), std::optional(item)) << "the item is left untouched";
        // Puts the plain origin back, since the signedIn() of the next case starts from this
        // setting.
        QSettings().setValue(QStringLiteral("gateway.base"), backend.origin());
    }
}

TEST_F(AuthTest, constructionWithoutLoadingReadsNoItem)
{
    {
        // Leaves a valid item in the keychain. Without it, a service without credentials would
        // prove nothing about whether the item was read.
        auto auth = signedIn();
    }
    auto auth = makeAuth(false);
    EXPECT_FALSE(auth->credentials());
    EXPECT_FALSE(auth->message());
}

TEST_F(AuthTest, saveStoresThenPublishes)
{
    auto auth = makeAuth();
    int changes = 0;
    // The check runs inside the signal handler, so the write must be complete before the signal
    // goes out. A service that announced first and stored later would fail here even if the end
    // state were right.
    QObject::connect(auth.get(), &AuthService::credentialsChanged, [&] {
        ++changes;
        EXPECT_TRUE(stored()) << "credentials were published before they were stored";
    });
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    ASSERT_TRUE(QCoro::waitFor(auth->save(*credentials)));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(auth->expiry(), now.addSecs(credentials->expiresIn));
}

TEST_F(AuthTest, credentialsAreNeverSentToAnotherOrigin)
{
    FakeBackend elsewhere;
    ASSERT_TRUE(elsewhere.listen());
    auto auth = signedIn();
    // Moves the signed-in service to another origin while it keeps the credentials of the first.
    auth->setBaseURL(elsewhere.origin());

    const auto request
        = QCoro::waitFor(auth->request(QStringLiteral("/v1/sessions"), QJsonObject()));
    ASSERT_FALSE(request);
    EXPECT_EQ(request.error().description(),
              QStringLiteral("Sign out before changing account or gateway."));

    // With time left, token() could hand out the current token without any traffic. At the expiry
    // it would have to send the refresh token, and that is what must be refused.
    now = auth->expiry();
    const auto token = QCoro::waitFor(auth->token());
    ASSERT_FALSE(token) << "a refresh token would have gone to the new origin";
    EXPECT_EQ(token.error().description(),
              QStringLiteral("Sign out before changing account or gateway."));

    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_TRUE(auth->credentials()) << "changing the origin does not sign out";

    auth->setBaseURL(backend.origin());
    // The clock is still at the expiry, so this success includes a refresh at the original origin.
    EXPECT_TRUE(QCoro::waitFor(auth->token()))
        << "back on the original origin the account works again";
}

TEST_F(AuthTest, logoutRevokesDeletesBothItemsAndReportsTheChange)
{
    auto auth = signedIn();
    const QString access = auth->credentials()->accessToken;
    // The line the sign-in left speaks of an account that is going.
    auth->setMessage(QStringLiteral("Signed in. Select sources before starting."));
    // Adds the second item that logout has to delete, as an unfinished browser sign-in would leave
    // it.
    ASSERT_TRUE(QCoro::waitFor(keychain.write(QByteArray("{}"), QStringLiteral("pending-login"))));
    std::vector<std::optional<QString>> changes;
    auth->onAccountChange = [&](std::optional<QString> account) { changes.push_back(account); };
    int cancelledSignIns = 0;
    auth->abandonBrowserSignIn = [&] { ++cancelledSignIns; };

    QCoro::waitFor(auth->logout());

    const auto logouts = backend.requestsTo("POST", QStringLiteral("/v1/auth/logout"));
    ASSERT_EQ(logouts.size(), 1);
    // The revocation must carry the token being revoked, so it has to be sent before the
    // credentials are cleared.
    EXPECT_EQ(logouts.first().bearer(), access);
    EXPECT_EQ(logouts.first().body, QByteArray("{}"));
    EXPECT_FALSE(backend.accessTokenValid(access));
    EXPECT_FALSE(auth->credentials());
    EXPECT_FALSE(auth->message());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(stored(QStringLiteral("pending-login")));
    // Exactly one report, and its empty optional means that no account is left.
    EXPECT_EQ(changes, (std::vector<std::optional<QString>> { std::nullopt }));
    EXPECT_EQ(cancelledSignIns, 1);
}

TEST_F(AuthTest, logoutWhileSignedOutSendsNothingButStillClears)
{
    auto auth = makeAuth();
    // Even without credentials a sign-in may have been begun, so logout still has this item to
    // remove.
    ASSERT_TRUE(QCoro::waitFor(keychain.write(QByteArray("{}"), QStringLiteral("pending-login"))));
    int changes = 0;
    auth->onAccountChange = [&](std::optional<QString> account) {
        EXPECT_FALSE(account);
        ++changes;
    };
    QCoro::waitFor(auth->logout());
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_FALSE(stored(QStringLiteral("pending-login")));
    EXPECT_EQ(changes, 1);
}

TEST_F(AuthTest, logoutOfflineSignsOutLocallyWithTheOfflineMessage)
{
    auto auth = signedIn();
    // The connection breaks instead of answering. Logout goes on locally and reports the missing
    // confirmation through message(), without keeping the credentials for another try.
    backend.queueReply("POST", QStringLiteral("/v1/auth/logout"), FakeReply::dropped());
    QCoro::waitFor(auth->logout());
    EXPECT_FALSE(auth->credentials());
    EXPECT_FALSE(stored());
    EXPECT_EQ(auth->message(),
              std::optional(QStringLiteral(
                  "Local sign-out completed; server revocation could not be confirmed while "
                  "offline. Device credentials expire server-side.")));
}

TEST_F(AuthTest, logoutDuringARefreshCancelsItAndNothingIsStoredAfterwards)
{
    auto auth = signedIn();
    now = auth->expiry();
    FakeReply slow = FakeReply::json(backend.issueCredentials());
    // Keeps the refresh under way for 0.3 seconds, so logout starts while the caller is still
    // waiting for its token.
    slow.delay = 0.3;
    backend.queueReply("POST", QStringLiteral("/v1/auth/refresh"), slow);
    std::vector<std::expected<QString, RequestError>> tokens;
    auto waiting = collectToken(auth.get(), &tokens);
    QCoro::waitFor(auth->logout());
    // The waiting task has to end as well, with a cancelled error, before its result can be looked
    // at.
    QCoro::waitFor(waiting);
    ASSERT_EQ(tokens.size(), 1u);
    ASSERT_FALSE(tokens.front());
    EXPECT_EQ(tokens.front().error().kind, RequestErrorKind::cancelled);
    EXPECT_FALSE(auth->credentials());
    EXPECT_FALSE(stored()) << "a cancelled refresh wrote credentials after logout";
}

// The browser sign-in against the fake backend and the real Secret Service:
// the start, the callback with its exchange, and how attempts end.

#include "SignInTestFixture.h"

#include "CaseName.h"

#include "PKCE.h"
#include "backend/InstallationIdentifier.h"

#include <QUrlQuery>

namespace {

// One kind of account: fixture marks the backend's account as synthetic, and message is the text
// expected after signing in.
struct CompletionCase {
    const char *name;
    bool fixture;
    const char *message;
};

// Test names show the row's name rather than its bytes.
void PrintTo(const CompletionCase &row, std::ostream *out)
{
    *out << row.name;
}

// Runs a callback as the URL handler does, without waiting for it.
QCoro::Task<> callbackThenMark(BrowserSignIn *signIn, QString url, bool *done)
{
    // The URL is taken by value because the coroutine can outlive the caller's string. signIn and
    // done are plain pointers and have to stay valid until the mark is set.
    co_await signIn->callback(std::move(url));
    *done = true;
}

} // namespace

TEST_F(SignInTest, startKeepsTheAttemptInTheKeychainAndOpensThePage)
{
    startAndOpen();
    // Guards first() below, which must not be called on an empty list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().toString(),
              backend.origin() + QStringLiteral("/signin?transaction=")
                  + backend.lastTransaction());

    const auto record = pending();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->transaction, backend.lastTransaction());
    EXPECT_EQ(record->redirect, QStringLiteral("com.tesrano.desktop:/auth/callback"));
    EXPECT_EQ(record->base, backend.origin());
    // The record's expiry comes from the fixture's clock, so it can be compared exactly.
    EXPECT_EQ(record->expiry, now.addSecs(600));
    EXPECT_EQ(record->state.size(), 43);
    // The state travels through the browser in the callback URL. The verifier has to stay private
    // until the exchange, so the two must not be the same value.
    EXPECT_NE(record->state, record->verifier);
    EXPECT_EQ(QSettings().value(QStringLiteral("gateway.base")).toString(), backend.origin());

    const auto sent = backend.signIn(record->transaction);
    ASSERT_TRUE(sent);
    // The start request carries the challenge derived from the verifier; the verifier itself waits
    // in the pending record.
    EXPECT_EQ(sent->challenge, PKCE::challenge(record->verifier));
    EXPECT_EQ(sent->state, record->state);
    EXPECT_EQ(sent->redirect, record->redirect);
    EXPECT_EQ(sent->installation, record->installation);
    EXPECT_EQ(stored(QStringLiteral("installation")), record->installation.toUtf8());
    // QString() equals a null and an empty string alike, so this accepts either for a provider
    // that was not given.
    EXPECT_EQ(sent->provider, QString());
    EXPECT_EQ(sent->email, QString());
    const auto request
        = backend.requestsTo("POST", QStringLiteral("/v1/auth/desktop/start")).first();
    // Nobody is signed in yet, so the start has to work without a token.
    EXPECT_TRUE(request.bearer().isEmpty());
}

TEST_F(SignInTest, providerAndEmailAreSentAsGiven)
{
    startAndOpen(QStringLiteral("google"), QStringLiteral("ada@example.com"));
    const auto sent = backend.signIn(backend.lastTransaction());
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->provider, QStringLiteral("google"));
    EXPECT_EQ(sent->email, QStringLiteral("ada@example.com"));
}

class SignInCompletionTest : public SignInTest,
                             public ::testing::WithParamInterface<CompletionCase> { };

TEST_P(SignInCompletionTest, callbackExchangesTheCodeAndChangesTheAccount)
{
    // Set before the sign-in begins, so that the credentials issued at its end carry the flag.
    backend.account().fixture = GetParam().fixture;
    startAndOpen();
    QCoro::waitFor(signIn->callback(approvedCallback()));

    EXPECT_FALSE(auth->busy());
    // Comparing optionals makes a missing message a plain failure rather than an access to an
    // empty value.
    EXPECT_EQ(auth->message(), std::optional(QString::fromUtf8(GetParam().message)));
    ASSERT_TRUE(auth->credentials());
    EXPECT_EQ(auth->credentials()->fixture, GetParam().fixture);
    EXPECT_TRUE(backend.accessTokenValid(auth->credentials()->accessToken));
    EXPECT_EQ(accountChanges, QList<std::optional<QString>> { QStringLiteral("fake-user") });
    EXPECT_TRUE(stored(QStringLiteral("device-credential")));
    EXPECT_FALSE(stored(PendingLogin::account()));

    // The browser's end no longer counts once it came back.
    clock.advance(PendingLogin::lifetimeSeconds);
    // Gives a cancellation set off by the clock time to take effect. It would replace the success
    // message checked next.
    settle(50);
    EXPECT_EQ(auth->message(), std::optional(QString::fromUtf8(GetParam().message)));
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, SignInCompletionTest,
    ::testing::Values(
        CompletionCase { "real_account", false, "Signed in. Select sources before starting." },
        CompletionCase { "synthetic_account", true,
                         "Signed in to a synthetic test account. Real providers are disabled." }),
    CaseName());

TEST_F(SignInTest, secondCallbackAfterCompletionReplacesTheSuccessMessage)
{
    startAndOpen();
    const QString callback = approvedCallback();
    QCoro::waitFor(signIn->callback(callback));
    ASSERT_EQ(auth->message(), std::optional(signedIn()));
    // The first callback removed the pending record, so the same URL now finds nothing to finish.
    // It changes the message, but causes no second exchange and no account change.
    QCoro::waitFor(signIn->callback(callback));
    EXPECT_EQ(auth->message(), std::optional(notCompleted()));
    EXPECT_EQ(exchanges(), 1);
    EXPECT_EQ(accountChanges.size(), 1);
}

TEST_F(SignInTest, duplicateCallbackDuringTheExchangeIsIgnored)
{
    startAndOpen();
    const QString callback = approvedCallback();
    bool firstDone = false;
    bool secondDone = false;
    // Neither call is awaited: the first runs until it has to wait, and the second enters while
    // that exchange is still open. Unlike a repeat after completion, this one must leave the
    // message alone.
    callbackThenMark(signIn.get(), callback, &firstDone);
    callbackThenMark(signIn.get(), callback, &secondDone);
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }));
    // Both callbacks are done by now; the extra time would bring a late second exchange to light.
    settle(100);

    EXPECT_EQ(exchanges(), 1);
    EXPECT_EQ(auth->message(), std::optional(signedIn()));
    EXPECT_FALSE(auth->busy());
    EXPECT_TRUE(auth->credentials());
    EXPECT_EQ(accountChanges, QList<std::optional<QString>> { QStringLiteral("fake-user") });
}

TEST_F(SignInTest, callbackFinishesASignInThatAnEarlierRunStarted)
{
    startAndOpen();
    const QString callback = approvedCallback();
    // The attempt was started before this point, so the callback relies on the record kept in the
    // keychain.
    newRun();
    QCoro::waitFor(signIn->callback(callback));
    EXPECT_EQ(auth->message(), std::optional(signedIn()));
    EXPECT_TRUE(auth->credentials());
}

TEST_F(SignInTest, refusedExchangeKeepsThePendingRecord)
{
    startAndOpen();
    const QString callback = approvedCallback();
    // The queued reply answers the exchange in place of the backend's normal one. Its text is not
    // shown: the user gets the general failure message.
    backend.queueReply("POST", QStringLiteral("/v1/auth/desktop/exchange"),
                       FakeReply::error(400, QStringLiteral("Sign-in could not be verified."),
                                        QStringLiteral("invalid_grant")));
    QCoro::waitFor(signIn->callback(callback));
    EXPECT_FALSE(auth->busy());
    EXPECT_EQ(auth->message(), std::optional(notCompleted()));
    EXPECT_FALSE(auth->credentials());
    EXPECT_TRUE(accountChanges.isEmpty());
    // The attempt is over, but a refused exchange does not remove its record.
    EXPECT_TRUE(pending());
}

TEST_F(SignInTest, signInWhileSignedInIsRefused)
{
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    // Saves issued credentials directly, which signs in without going through the browser.
    ASSERT_TRUE(QCoro::waitFor(auth->save(*credentials)));
    signIn->signIn(std::nullopt, std::nullopt);
    EXPECT_FALSE(auth->busy());
    EXPECT_EQ(auth->message(),
              std::optional(QStringLiteral("Sign out before changing account or gateway.")));
    // The refusal is already visible, but a request sent by mistake would need time to reach the
    // backend before a count of zero means anything.
    settle(100);
    EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/auth/desktop/start")), 0);
}

TEST_F(SignInTest, pageOnAnotherOriginIsNeverOpened)
{
    // The reply is well formed except that its page lies outside backend.origin(), so the origin
    // check alone decides the outcome.
    backend.setHandler(
        "POST", QStringLiteral("/v1/auth/desktop/start"), [](const FakeHttpRequest &) {
            return FakeReply::json(QJsonObject {
                { QStringLiteral("transaction"), QStringLiteral("T1") },
                { QStringLiteral("browserURL"), QStringLiteral("https://sign-in.example/page") } });
        });
    signIn->signIn(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !auth->busy(); }));
    EXPECT_EQ(
        auth->message(),
        std::optional(QStringLiteral("The sign-in URL does not match the configured gateway.")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(SignInTest, browserThatDoesNotOpenEndsTheAttempt)
{
    // Makes the fixture's browser report failure, after a start that the backend has accepted.
    browserOpens = false;
    signIn->signIn(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !auth->busy(); }));
    EXPECT_EQ(auth->message(),
              std::optional(QStringLiteral("The browser could not open. Try again.")));
}

TEST_F(SignInTest, backendFailureOfTheStartIsShown)
{
    // Unlike a refused exchange, a failed start passes the backend's own text on to the user.
    backend.queueReply("POST", QStringLiteral("/v1/auth/desktop/start"),
                       FakeReply::error(503, QStringLiteral("Sign-in is paused for maintenance.")));
    signIn->signIn(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !auth->busy(); }));
    EXPECT_EQ(auth->message(), std::optional(QStringLiteral("Sign-in is paused for maintenance.")));
    EXPECT_FALSE(pending());
}

TEST_F(SignInTest, cancelWhileTheStartIsInFlightLeavesNothingBehind)
{
    FakeReply slow = FakeReply::json(QJsonObject {
        { QStringLiteral("transaction"), QStringLiteral("T1") },
        { QStringLiteral("browserURL"), backend.origin() + QStringLiteral("/signin") } });
    // The delay leaves a gap between the request's arrival and its reply, and the cancel has to
    // fall into it.
    slow.delay = 0.3;
    backend.queueReply("POST", QStringLiteral("/v1/auth/desktop/start"), slow);
    signIn->signIn(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil(
        [&] { return backend.count("POST", QStringLiteral("/v1/auth/desktop/start")) == 1; }));
    signIn->cancelSignIn();
    EXPECT_FALSE(auth->busy());
    EXPECT_FALSE(auth->message());
    // Longer than the 0.3 second delay, so the reply has come in by the time the checks run. It
    // must neither open the page nor leave a record.
    settle(700);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(pending());
    EXPECT_FALSE(auth->busy());
}

TEST_F(SignInTest, newerSignInSupersedesTheRunningOne)
{
    FakeReply slowFailure = FakeReply::error(500, QStringLiteral("Too late."));
    slowFailure.delay = 0.3;
    // Queued for a single request: the first start gets the slow failure, the second the backend's
    // normal answer.
    backend.queueReply("POST", QStringLiteral("/v1/auth/desktop/start"), slowFailure);
    signIn->signIn(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil(
        [&] { return backend.count("POST", QStringLiteral("/v1/auth/desktop/start")) == 1; }));
    startAndOpen();
    // Outlasts the first start's delay, so its failure arrives while the newer attempt waits for
    // the browser. It must not end that attempt or show its message.
    settle(600);
    EXPECT_TRUE(auth->busy());
    EXPECT_FALSE(auth->message());
    EXPECT_EQ(opened.size(), 1);
    QCoro::waitFor(signIn->callback(approvedCallback()));
    EXPECT_EQ(auth->message(), std::optional(signedIn()));
}

TEST_F(SignInTest, browserWithoutAnswerUntilTheRecordExpiresCountsAsCancelled)
{
    startAndOpen();
    // Checks both sides of the limit: one second before the full lifetime the attempt still waits,
    // and at exactly that lifetime it ends.
    clock.advance(PendingLogin::lifetimeSeconds - 1);
    EXPECT_TRUE(auth->busy());
    clock.advance(1);
    EXPECT_FALSE(auth->busy());
    EXPECT_EQ(auth->message(),
              std::optional(QStringLiteral("Sign-in cancelled. You can try again.")));
    // The record is removed asynchronously, after the message has already changed.
    EXPECT_TRUE(waitUntil([&] { return !pending(); }));
}

TEST_F(SignInTest, cancelForgetsTheAttempt)
{
    startAndOpen();
    // Fetched while the attempt is still alive, so the URL is a genuine one and only the cancel
    // can make it fail.
    const QString callback = approvedCallback();
    signIn->cancelSignIn();
    EXPECT_FALSE(auth->busy());
    EXPECT_FALSE(auth->message());
    EXPECT_TRUE(waitUntil([&] { return !pending(); }));
    // Its page may still send the browser back; there is nothing to finish.
    QCoro::waitFor(signIn->callback(callback));
    EXPECT_EQ(auth->message(), std::optional(notCompleted()));
    EXPECT_EQ(exchanges(), 0);
}

TEST_F(SignInTest, installationIdentifierIsMadeOnceAndReplacedWhenUnreadable)
{
    const auto first = QCoro::waitFor(InstallationIdentifier::obtain(keychain));
    ASSERT_TRUE(first);
    EXPECT_FALSE(QUuid::fromString(*first).isNull());
    EXPECT_EQ(*first, first->toUpper());
    // The second call has to return the stored identifier instead of making another.
    EXPECT_EQ(QCoro::waitFor(InstallationIdentifier::obtain(keychain)), first);

    // The bytes 0xff and 0xfe do not occur in valid UTF-8, so the stored value cannot be read as
    // text.
    ASSERT_TRUE(QCoro::waitFor(
        keychain.write(QByteArray("\xff\xfe not text"), InstallationIdentifier::account())));
    const auto replaced = QCoro::waitFor(InstallationIdentifier::obtain(keychain));
    ASSERT_TRUE(replaced);
    EXPECT_NE(*replaced, *first);
    // The replacement has to be written back, or the next call would meet the unreadable value
    // again.
    EXPECT_EQ(stored(InstallationIdentifier::account()), replaced->toUtf8());
}

// Callbacks that must not complete a sign-in. The callback URL comes from any
// local program: what such a program can forge (a malformed URL, a wrong
// state, a callback before the record exists) never ends a sign-in that is
// under way; everything else ends the attempt with the one failure message.

#include "SignInTestFixture.h"

#include "CaseName.h"

#include <QUrlQuery>

namespace {

enum class Situation {
    // No sign-in was ever started.
    nothingPending,
    // A record that an earlier run of the app left.
    earlierRun,
    // A sign-in of this run waits for its browser.
    underWay,
};

enum class Outcome { refused, ignored };

struct RefusalCase {
    const char *name;
    Situation situation;
    // The URL sent, made from the genuine one.
    std::function<QString(const QString &genuine)> url;
    qint64 secondsLater = 0;
    bool gatewayEdited = false;
    Outcome outcome;
};

// Test names show the row's name rather than its bytes.
void PrintTo(const RefusalCase &row, std::ostream *out)
{
    *out << row.name;
}

QString withQuery(const QString &genuine, const std::function<void(QUrlQuery &)> &change)
{
    QUrl url(genuine);
    QUrlQuery query(url);
    change(query);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString withWrongState(const QString &genuine)
{
    return withQuery(genuine, [](QUrlQuery &query) {
        query.removeAllQueryItems(QStringLiteral("state"));
        query.addQueryItem(QStringLiteral("state"), QString(43, QLatin1Char('x')));
    });
}

QString withExtraItem(const QString &genuine)
{
    return withQuery(genuine, [](QUrlQuery &query) {
        query.addQueryItem(QStringLiteral("lang"), QStringLiteral("en"));
    });
}

QString withHost(const QString &genuine)
{
    QString text = genuine;
    return text.replace(QStringLiteral("com.tesrano.desktop:/auth"),
                        QStringLiteral("com.tesrano.desktop://auth"));
}

QString unchanged(const QString &genuine)
{
    return genuine;
}

class CallbackRefusalTest : public SignInTest,
                            public ::testing::WithParamInterface<RefusalCase> { };

} // namespace

TEST_P(CallbackRefusalTest, callbackIsNotExchanged)
{
    const RefusalCase &row = GetParam();
    QString genuine = QStringLiteral("com.tesrano.desktop:/auth/callback?code=%1&state=%2")
                          .arg(QString(43, QLatin1Char('c')), QString(43, QLatin1Char('s')));
    if (row.situation != Situation::nothingPending) {
        startAndOpen();
        genuine = approvedCallback();
    }
    if (row.situation == Situation::earlierRun)
        newRun();
    const std::optional<PendingLogin> recordBefore = pending();
    now = now.addSecs(row.secondsLater);
    if (row.gatewayEdited)
        auth->setBaseURL(QStringLiteral("http://localhost:1"));

    QCoro::waitFor(signIn->callback(row.url(genuine)));

    EXPECT_EQ(exchanges(), 0);
    EXPECT_FALSE(auth->credentials());
    EXPECT_TRUE(accountChanges.isEmpty());
    EXPECT_EQ(pending(), recordBefore);
    if (row.outcome == Outcome::refused) {
        EXPECT_FALSE(auth->busy());
        EXPECT_EQ(auth->message(), std::optional(notCompleted()));
        return;
    }
    EXPECT_TRUE(auth->busy());
    EXPECT_FALSE(auth->message());
    // The sign-in that was under way still completes with its own callback.
    QCoro::waitFor(signIn->callback(genuine));
    EXPECT_EQ(auth->message(), std::optional(signedIn()));
}

INSTANTIATE_TEST_SUITE_P(
    Callbacks, CallbackRefusalTest,
    ::testing::Values(
        RefusalCase { "no_pending_sign_in_is_refused", Situation::nothingPending, unchanged, 0,
                      false, Outcome::refused },
        RefusalCase { "wrong_state_is_refused", Situation::earlierRun, withWrongState, 0, false,
                      Outcome::refused },
        RefusalCase { "malformed_callback_is_refused", Situation::earlierRun, withExtraItem, 0,
                      false, Outcome::refused },
        RefusalCase { "callback_with_a_host_is_refused", Situation::earlierRun, withHost, 0, false,
                      Outcome::refused },
        RefusalCase { "expired_record_is_refused", Situation::earlierRun, unchanged, 600, false,
                      Outcome::refused },
        RefusalCase { "expired_record_ends_the_sign_in_under_way", Situation::underWay, unchanged,
                      601, false, Outcome::refused },
        RefusalCase { "edited_gateway_is_refused", Situation::underWay, unchanged, 0, true,
                      Outcome::refused },
        RefusalCase { "forged_state_leaves_the_sign_in_under_way", Situation::underWay,
                      withWrongState, 0, false, Outcome::ignored },
        RefusalCase { "malformed_callback_leaves_the_sign_in_under_way", Situation::underWay,
                      withExtraItem, 0, false, Outcome::ignored },
        RefusalCase { "garbage_leaves_the_sign_in_under_way", Situation::underWay,
                      [](const QString &) {
                          return QStringLiteral("com.tesrano.desktop:/auth/callback?%%%");
                      },
                      0, false, Outcome::ignored }),
    CaseName());

TEST_F(SignInTest, strayCallbackBeforeTheRecordExistsLeavesTheStartRunning)
{
    FakeReply slow = FakeReply::json(QJsonObject {
        { QStringLiteral("transaction"), QStringLiteral("T1") },
        { QStringLiteral("browserURL"), backend.origin() + QStringLiteral("/signin") } });
    slow.delay = 0.3;
    backend.queueReply("POST", QStringLiteral("/v1/auth/desktop/start"), slow);
    signIn->signIn(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitUntil(
        [&] { return backend.count("POST", QStringLiteral("/v1/auth/desktop/start")) == 1; }));

    QCoro::waitFor(
        signIn->callback(QStringLiteral("com.tesrano.desktop:/auth/callback?code=x&state=y")));
    EXPECT_TRUE(auth->busy());
    EXPECT_FALSE(auth->message());
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(auth->busy());
    EXPECT_TRUE(pending());
}

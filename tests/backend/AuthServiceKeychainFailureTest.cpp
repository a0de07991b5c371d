// AuthService when the Secret Service cannot be reached. The cases run in a
// child process whose session bus does not exist, so the real keyring of the
// test run is never disturbed.

#include "AuthTestFixture.h"
#include "WithoutSessionBus.h"

#include <QCoreApplication>

namespace {

// Names the environment variable that tells the child process from a normal test run; the parent
// test passes it on and SetUp looks for it.
const char *probeVariable = "TESRANO_AUTH_KEYCHAIN_PROBE";

} // namespace

class AuthWithoutKeyringProbe : public AuthTest {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp at once, so in a normal run the test body is not entered.
        if (!qEnvironmentVariableIsSet(probeVariable))
            GTEST_SKIP()
                << "runs only as the child of AuthWithoutKeyring.failuresAreReportedNotFatal";
        AuthTest::SetUp();
    }
};

TEST_F(AuthWithoutKeyringProbe, loadFailureShowsTheMessageAndStaysSignedOut)
{
    auto auth = makeAuth();
    EXPECT_FALSE(auth->credentials());
    EXPECT_EQ(auth->message(),
              std::optional(QStringLiteral("Keychain credentials could not be loaded.")));
}

TEST_F(AuthWithoutKeyringProbe, saveFailureChangesNothing)
{
    auto auth = makeAuth(false);
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    const auto saved = QCoro::waitFor(auth->save(*credentials));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, RequestErrorKind::keychain);
    EXPECT_FALSE(auth->credentials());
    // A fresh service supplies the expiry of the signed-out state, so the test need not know that
    // value.
    EXPECT_EQ(auth->expiry(), AuthService(keychain, false, [this] { return now; }).expiry());
}

TEST_F(AuthWithoutKeyringProbe, logoutThatCannotClearTheKeychainReportsNoAccountChange)
{
    // Loading is left out, so the message checked below cannot come from a failed load.
    auto auth = makeAuth(false);
    int changes = 0;
    auth->onAccountChange = [&](std::optional<QString>) { ++changes; };
    QCoro::waitFor(auth->logout());
    EXPECT_EQ(auth->message(),
              std::optional(QStringLiteral(
                  "Sign-out could not clear Keychain. Retry before switching accounts.")));
    EXPECT_EQ(changes, 0);
}

TEST(AuthWithoutKeyring, failuresAreReportedNotFatal)
{
    const ProbeRun run = runWithoutSessionBus(QString::fromLatin1(probeVariable),
                                              QStringLiteral("AuthWithoutKeyringProbe.*"));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    // Skipped tests do not count as passed, so this also catches a child in which the probes did
    // not run. The number has to follow when a probe test is added or removed.
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 3 tests")))
        << run.output.toStdString();
}

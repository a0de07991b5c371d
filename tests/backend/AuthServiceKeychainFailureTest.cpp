// AuthService when the Secret Service cannot be reached. The cases run in a
// child process whose session bus does not exist, so the real keyring of the
// test run is never disturbed.

#include "AuthTestFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace {

const char *probeVariable = "TESRANO_AUTH_KEYCHAIN_PROBE";

} // namespace

class AuthWithoutKeyringProbe : public AuthTest
{
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet(probeVariable))
            GTEST_SKIP() << "runs only as the child of AuthWithoutKeyring.failuresAreReportedNotFatal";
        AuthTest::SetUp();
    }
};

TEST_F(AuthWithoutKeyringProbe, loadFailureShowsTheMessageAndStaysSignedOut)
{
    auto auth = makeAuth();
    EXPECT_FALSE(auth->credentials());
    EXPECT_EQ(auth->message(), std::optional(QStringLiteral("Keychain credentials could not be loaded.")));
}

TEST_F(AuthWithoutKeyringProbe, saveFailureChangesNothing)
{
    auto auth = makeAuth(false);
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    const auto saved = QCoro::waitFor(auth->save(*credentials));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, RequestErrorKind::keychain);
    EXPECT_FALSE(auth->credentials());
    EXPECT_EQ(auth->expiry(), AuthService(keychain, false, [this] { return now; }).expiry());
}

TEST_F(AuthWithoutKeyringProbe, logoutThatCannotClearTheKeychainReportsNoAccountChange)
{
    auto auth = makeAuth(false);
    int changes = 0;
    auth->onAccountChange = [&](std::optional<QString>) { ++changes; };
    QCoro::waitFor(auth->logout());
    EXPECT_EQ(auth->message(), std::optional(QStringLiteral("Sign-out could not clear Keychain. Retry before switching accounts.")));
    EXPECT_EQ(changes, 0);
}

TEST(AuthWithoutKeyring, failuresAreReportedNotFatal)
{
    const QString home = QDir::tempPath() + QStringLiteral("/tesrano-auth-probe-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(QDir().mkpath(home));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home + QStringLiteral("/no-bus"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=AuthWithoutKeyringProbe.*") });
    ASSERT_TRUE(child.waitForFinished(60'000));
    const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 3 tests"), std::string::npos) << output;
    QDir(home).removeRecursively();
}

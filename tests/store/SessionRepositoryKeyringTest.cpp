// Without a Secret Service the store does not open: no key is made, no folder
// is created and nothing is written in the clear.

#include "StoreTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QProcess>

namespace {

const char probeVariable[] = "TESRANO_STORE_KEYRING_PROBE";

// Runs in a child process whose session bus does not exist; see the next test.
TEST(SessionRepositoryKeyringProbe, withoutSecretServiceOpeningFails)
{
    if (!qEnvironmentVariableIsSet(probeVariable))
        GTEST_SKIP() << "runs only as the child of aMissingKeyringIsAnErrorAndWritesNothing";
    const QString root = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tesrano");
    const auto opening = [](QString root)
        -> QCoro::Task<std::optional<std::expected<SessionRepository, StoreError>>> {
        auto task = SessionRepository::open(QStringLiteral("local-device"), Keychain(), root);
        co_return co_await task;
    };
    const auto opened = QCoro::waitFor(opening(root));
    ASSERT_TRUE(opened.has_value());
    ASSERT_FALSE(opened->has_value());
    EXPECT_EQ(opened->error().kind, StoreErrorKind::keychain);
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST(SessionRepositoryKeyring, aMissingKeyringIsAnErrorAndWritesNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--gtest_filter=SessionRepositoryKeyringProbe.*") });
    ASSERT_TRUE(child.waitForFinished(60'000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

    QStringList written;
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        written << files.next();
    EXPECT_TRUE(written.isEmpty()) << written.join(u' ').toStdString();
}

} // namespace

// Without a Secret Service the store does not open: no key is made, no folder
// is created and nothing is written in the clear.

#include "StoreTestSupport.h"
#include "WithoutSessionBus.h"

#include <QCoreApplication>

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
    const ProbeRun run = runWithoutSessionBus(QString::fromLatin1(probeVariable),
                                              QStringLiteral("SessionRepositoryKeyringProbe.*"));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << run.output.toStdString();
    EXPECT_TRUE(run.written.isEmpty()) << run.written.join(u' ').toStdString();
}

} // namespace

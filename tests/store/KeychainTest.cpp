// Runs against the real Secret Service (gnome-keyring under
// scripts/with-services), under services of its own so that no item of the
// app is ever touched.

#include "store/Keychain.h"
#include "WithoutSessionBus.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// Each call gives a new name, so tests can't see each other's items or those of an earlier run,
// and two calls in one test give two separate services. Tests remove what they write, as no later
// run would find it again.
QString uniqueService()
{
    return QStringLiteral("com.tesrano.tests.")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The result has two layers: the call may fail, or it may succeed and find no item. Both return
// nullopt here, but a failure is also recorded, so a comparison with nullopt can't let an error
// pass as absence.
std::optional<QByteArray> readOrFail(const Keychain &keychain, const QString &account)
{
    auto result = QCoro::waitFor(keychain.read(account));
    if (!result) {
        ADD_FAILURE() << "read failed: " << result.error().description().toStdString();
        return std::nullopt;
    }
    if (!*result)
        return std::nullopt;
    return (*result)->bytes;
}

// A fatal assertion needs a void function and returns from this helper alone; the calling test
// goes on with its next line.
void writeOrFail(const Keychain &keychain, const QByteArray &data, const QString &account)
{
    auto result = QCoro::waitFor(keychain.write(data, account));
    ASSERT_TRUE(result) << result.error().description().toStdString();
}

void removeOrFail(const Keychain &keychain, const QString &account)
{
    auto result = QCoro::waitFor(keychain.remove(account));
    ASSERT_TRUE(result) << result.error().description().toStdString();
}

// Shared by the probe, which skips itself unless this variable is set, and by the test that hands
// the name to runWithoutSessionBus.
const QString probeVariable = QStringLiteral("TESRANO_KEYCHAIN_PROBE");

} // namespace

TEST(Keychain, usesTheAppServiceByDefault)
{
    // The default keychain is asked for its name and nothing else; a read or write through it
    // would reach the app's own items.
    EXPECT_EQ(Keychain().service(), QStringLiteral("com.tesrano.desktop"));
}

TEST(Keychain, readOfANeverWrittenAccountIsAbsentNotAnError)
{
    const Keychain keychain(uniqueService());
    EXPECT_EQ(readOrFail(keychain, QStringLiteral("never-written")), std::nullopt);
}

TEST(Keychain, removeOfAMissingItemSucceedsAlsoTwice)
{
    const Keychain keychain(uniqueService());
    removeOrFail(keychain, QStringLiteral("never-written"));
    writeOrFail(keychain, QByteArrayLiteral("value"), QStringLiteral("gone"));
    removeOrFail(keychain, QStringLiteral("gone"));
    // This account did exist once, unlike the first one, so both ways of being missing are
    // covered.
    removeOrFail(keychain, QStringLiteral("gone"));
    EXPECT_EQ(readOrFail(keychain, QStringLiteral("gone")), std::nullopt);
}

TEST(Keychain, valuesRoundTripByteForByte)
{
    struct Case {
        const char *name;
        QByteArray value;
    };
    // The second value needs its explicit length of 6: it starts with a zero byte, and without the
    // length the array would end there and be empty. Its 0xff also can't occur in UTF-8, so a
    // detour through text would change it.
    const std::vector<Case> cases {
        { "json text",
          QByteArrayLiteral(R"({"credentials":{"accessToken":"a"},"base":"https://x"})") },
        { "bytes that are not text", QByteArray("\x00\xff\x80\x01\x00\xfe", 6) },
        { "a 32-byte key", QByteArray(32, '\x9c') },
        { "unicode text", QStringLiteral("مفتاح ✓").toUtf8() },
    };
    const Keychain keychain(uniqueService());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has its own account, so a value left by one case can't satisfy the next.
        const QString account = QStringLiteral("content-key:") + QString::fromLatin1(c.name);
        writeOrFail(keychain, c.value, account);
        EXPECT_EQ(readOrFail(keychain, account), std::optional(c.value));
        removeOrFail(keychain, account);
    }
}

TEST(Keychain, secondWriteReplacesTheValueAndLeavesOneItem)
{
    const Keychain keychain(uniqueService());
    const QString account = QStringLiteral("device-credential");
    writeOrFail(keychain, QByteArrayLiteral("first"), account);
    writeOrFail(keychain, QByteArrayLiteral("second"), account);
    EXPECT_EQ(readOrFail(keychain, account), std::optional(QByteArrayLiteral("second")));
    // Reading "second" doesn't prove that "first" is gone, as both could lie side by side. One
    // remove must therefore leave nothing to read.
    removeOrFail(keychain, account);
    EXPECT_EQ(readOrFail(keychain, account), std::nullopt) << "a second item survived the delete";
}

TEST(Keychain, accountsAndServicesAreSeparate)
{
    const Keychain mine(uniqueService());
    const Keychain other(uniqueService());
    const QString account = QStringLiteral("device-credential");
    // The account under test gets two neighbours: the same account in another service, and another
    // account in the same service. A lookup that ignored either part would find one of them.
    writeOrFail(other, QByteArrayLiteral("other service"), account);
    writeOrFail(mine, QByteArrayLiteral("other account"), QStringLiteral("pending-login"));

    EXPECT_EQ(readOrFail(mine, account), std::nullopt);
    writeOrFail(mine, QByteArrayLiteral("mine"), account);
    // Removing must match on both parts too, so the neighbours are read again afterwards.
    removeOrFail(mine, account);

    EXPECT_EQ(readOrFail(other, account), std::optional(QByteArrayLiteral("other service")));
    EXPECT_EQ(readOrFail(mine, QStringLiteral("pending-login")),
              std::optional(QByteArrayLiteral("other account")));
    removeOrFail(other, account);
    removeOrFail(mine, QStringLiteral("pending-login"));
}

// Runs in a child process whose session bus does not exist; see the next test.
TEST(KeychainProbe, withoutSecretServiceEveryCallIsAnError)
{
    // In an ordinary run of the whole test program the session bus may well be there, and the
    // calls below would then not fail as expected.
    if (!qEnvironmentVariableIsSet(probeVariable.toUtf8().constData()))
        GTEST_SKIP() << "runs only as the child of missingSecretServiceIsAnErrorNotACrashNorAFile";
    const Keychain keychain(uniqueService());
    const auto read = QCoro::waitFor(keychain.read(QStringLiteral("device-credential")));
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().status, 0);
    EXPECT_FALSE(QCoro::waitFor(
        keychain.write(QByteArrayLiteral("x"), QStringLiteral("device-credential"))));
    // Removing a missing item counts as success, but here nobody can tell whether the item is
    // missing, so it has to be an error.
    EXPECT_FALSE(QCoro::waitFor(keychain.remove(QStringLiteral("device-credential"))));
}

TEST(Keychain, missingSecretServiceIsAnErrorNotACrashNorAFile)
{
    const ProbeRun run = runWithoutSessionBus(probeVariable, QStringLiteral("KeychainProbe.*"));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    // A zero exit code is not enough: GoogleTest also reports success when the probe skipped
    // itself or the filter matched nothing. The count of one shows that the probe ran.
    EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test")))
        << run.output.toStdString();
    EXPECT_TRUE(run.written.isEmpty())
        << "secrets went to a file: " << run.written.join(QLatin1Char(' ')).toStdString();
}

// The session store calls the keychain from its worker thread while the main
// thread goes on running its event loop. The main thread uses the keychain
// first here, as the app does.
TEST(Keychain, worksFromAWorkerThreadWhileTheMainLoopRuns)
{
    const Keychain keychain(uniqueService());
    writeOrFail(keychain, QByteArrayLiteral("from main"), QStringLiteral("device-credential"));
    QThread worker;
    worker.start();
    std::optional<QByteArray> readBack;
    std::atomic_bool done = false;
    QObject context;
    // Moving the object to the worker makes invokeMethod queue the lambda there; left on the main
    // thread, it would run at once in this one.
    context.moveToThread(&worker);
    QEventLoop mainLoop;
    // Ends the loop if the worker hangs; `done` then stays false and tells this apart from a
    // finished run.
    QTimer::singleShot(15'000, &mainLoop, &QEventLoop::quit);
    QMetaObject::invokeMethod(&context, [&] {
        (void)QCoro::waitFor(keychain.write(QByteArrayLiteral("from a worker"),
                                            QStringLiteral("content-key:worker")));
        const auto value = QCoro::waitFor(keychain.read(QStringLiteral("content-key:worker")));
        // A failed or empty read leaves readBack unset, which the comparison at the end reports
        // from the main thread.
        if (value && *value)
            readBack = (*value)->bytes;
        (void)QCoro::waitFor(keychain.remove(QStringLiteral("content-key:worker")));
        done = true;
        // Queued, because the worker may finish before exec() is entered: a direct quit would then
        // be lost, while a queued one waits for the loop to start.
        QMetaObject::invokeMethod(&mainLoop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    mainLoop.exec();
    worker.quit();
    // Comes before the assertions, since an early return would destroy a QThread that is still
    // running, which aborts the program. After it, the worker no longer writes to readBack.
    worker.wait();
    ASSERT_TRUE(done);
    EXPECT_EQ(readBack, std::optional(QByteArrayLiteral("from a worker")));
    removeOrFail(keychain, QStringLiteral("device-credential"));
}

// The whole browser sign-in as the desktop runs it: the app opens the page
// with the desktop's URL handler; a stand-in browser loads it from the fake
// backend and, sent back to the app's URL scheme, starts the handler named in
// the app's .desktop file; that second start hands the URL over the
// single-instance channel to the first, which exchanges the code and keeps
// the credentials in the real Secret Service.

#include "BuildPaths.h"
#include "EventLoopWaits.h"
#include "FakeBackend.h"
#include "backend/StoredCredential.h"
#include "store/Keychain.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

class EndToEndSignIn : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const char *account : { "device-credential", "pending-login", "installation" })
            (void)QCoro::waitFor(keychain.remove(QString::fromLatin1(account)));
    }

    // A folder put first on PATH: the desktop's URL opener and the program
    // the .desktop file names, both stand-ins.
    bool prepareDesktop()
    {
        const QString bin = home.filePath(QStringLiteral("bin"));
        return QDir().mkpath(bin)
            && QFile::link(
                   build_paths::source(QStringLiteral("tests/signin/program/stand-in-browser")),
                   bin + QStringLiteral("/xdg-open"))
            && QFile::link(build_paths::signInInstance(), bin + QStringLiteral("/tesrano"));
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString bin = home.filePath(QStringLiteral("bin"));
        env.insert(QStringLiteral("PATH"),
                   bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("BROWSER"), bin + QStringLiteral("/xdg-open"));
        env.insert(QStringLiteral("TESRANO_DESKTOP_FILE"),
                   build_paths::source(QStringLiteral("data/com.tesrano.desktop.desktop")));
        env.insert(QStringLiteral("TESRANO_BROWSER_LOG"), browserLog());
        env.insert(QStringLiteral("TESRANO_TEST_CHANNEL"),
                   QStringLiteral("tesrano-e2e-") + QUuid::createUuid().toString(QUuid::Id128));
        env.insert(QStringLiteral("TESRANO_TEST_BACKEND"), backend.origin());
        env.insert(QStringLiteral("TESRANO_TEST_KEYCHAIN"), keychain.service());
        return env;
    }

    QString browserLog() const { return home.filePath(QStringLiteral("browser.log")); }

    QString readBrowserLog() const
    {
        QFile file(browserLog());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The browser tells how the handler ended only once the handler has, and
    // the first start, woken by the handler, may have quit before that.
    bool browserLogSays(const QString &text) const
    {
        return settle([&] { return readBrowserLog().contains(text); }, 10'000);
    }

    FakeBackend backend;
    Keychain keychain { QStringLiteral("com.tesrano.tests.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    QTemporaryDir home;
};

} // namespace

TEST_F(EndToEndSignIn, callbackHandedOverByASecondStartSignsTheFirstIn)
{
    ASSERT_TRUE(backend.listen());
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(prepareDesktop());

    QProcess app;
    app.setProcessEnvironment(environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&app, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&app, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(40'000, &loop, &QEventLoop::quit);
    app.start(build_paths::signInInstance(), {});
    // The fake backend answers from this thread's event loop meanwhile.
    loop.exec();

    const QString output = QString::fromUtf8(app.readAll());
    const QString trace
        = QStringLiteral("app: ") + output + QStringLiteral("\n") + readBrowserLog();
    ASSERT_EQ(app.state(), QProcess::NotRunning) << trace.toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << trace.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Signed in. Select sources before starting.")))
        << trace.toStdString();
    EXPECT_TRUE(browserLogSays(QStringLiteral("the scheme handler exited with 0")))
        << "app: " << output.toStdString() << "\n"
        << readBrowserLog().toStdString();

    EXPECT_EQ(backend.count("GET", QStringLiteral("/signin")), 1);
    EXPECT_EQ(backend.count("POST", QStringLiteral("/v1/auth/desktop/exchange")), 1);
    const auto credential = QCoro::waitFor(keychain.read(QStringLiteral("device-credential")));
    ASSERT_TRUE(credential && *credential);
    const auto stored = StoredCredential::fromJson((*credential)->bytes);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->credentials.userID, QStringLiteral("fake-user"));
    EXPECT_EQ(stored->base, backend.origin());
    EXPECT_TRUE(backend.accessTokenValid(stored->credentials.accessToken));
    const auto pendingLeft = QCoro::waitFor(keychain.read(QStringLiteral("pending-login")));
    ASSERT_TRUE(pendingLeft);
    EXPECT_FALSE(*pendingLeft);
}

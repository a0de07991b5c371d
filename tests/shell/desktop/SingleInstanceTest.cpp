// One app per user, whatever state the running one is in: a later start
// hands its links over or gives up with status 1 and a message; it never
// runs on as a second app on the same store and keyring. The running app
// is stopped with SIGSTOP (as a busy or frozen process would be), or killed
// outright so that its socket stays behind.

#include "BuildPaths.h"
#include "DesktopFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <csignal>

namespace {

QString startLink()
{
    return QStringLiteral("com.tesrano.desktop:/auth/start?provider=google");
}

class SingleInstanceTest : public DesktopFixture {
protected:
    struct Start {
        int exitCode = -1;
        QString errors;
        qint64 elapsedMs = 0;
    };

    // A later start, run to its end.
    Start startAgain(const QStringList &arguments)
    {
        QProcess start;
        start.setProcessEnvironment(environment());
        QElapsedTimer timer;
        timer.start();
        start.start(build_paths::app(), arguments);
        const bool ended = settle([&] { return start.state() == QProcess::NotRunning; }, 30000);
        Start result;
        result.elapsedMs = timer.elapsed();
        if (!ended) {
            start.kill();
            start.waitForFinished();
            return result;
        }
        result.exitCode = start.exitStatus() == QProcess::NormalExit ? start.exitCode() : -1;
        result.errors = QString::fromLocal8Bit(start.readAllStandardError());
        return result;
    }

    // Main windows of any tesrano on the display.
    int mainWindows()
    {
        const QString found = run(QStringLiteral("xdotool"),
                                  { QStringLiteral("search"), QStringLiteral("--name"),
                                    QLatin1Char('^') + QRegularExpression::escape(mainWindowTitle())
                                        + QLatin1Char('$') });
        return found.isEmpty() ? 0 : int(found.split(QLatin1Char('\n')).size());
    }

    int signInsBegun() { return backend.count("POST", QStringLiteral("/v1/auth/desktop/start")); }

    QProcess *startAndWait()
    {
        QProcess *app = startApp();
        std::optional<QString> main;
        EXPECT_TRUE(settle([&] {
            main = mainWindow(app->processId());
            return main && viewable(*main);
        }));
        return app;
    }
};

} // namespace

TEST_F(SingleInstanceTest, aStoppedAppTurnsLaterStartsAwayAndNeverSeesTheirLinks)
{
    QProcess *app = startAndWait();
    const auto pid = static_cast<pid_t>(app->processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    for (const QStringList &arguments :
         { QStringList {}, QStringList { QStringLiteral("--"), startLink() } }) {
        const Start later = startAgain(arguments);
        EXPECT_EQ(later.exitCode, 1) << arguments.join(' ').toStdString();
        EXPECT_LT(later.elapsedMs, 15000);
        EXPECT_TRUE(later.errors.contains(QStringLiteral("already running")))
            << later.errors.toStdString();
        EXPECT_FALSE(later.errors.contains(QStringLiteral("auth/start")))
            << "a link is never written out";
        EXPECT_EQ(mainWindows(), 1) << "a second app came up";
        EXPECT_EQ(signInsBegun(), 0);
    }
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    // The link given up on stays dropped once the app runs again, and the
    // app answers the next start as before.
    settle([] { return false; }, 2000);
    EXPECT_EQ(signInsBegun(), 0);
    Start next;
    EXPECT_TRUE(settle([&] { return (next = startAgain({})).exitCode == 0; }, 30000))
        << next.errors.toStdString();
    EXPECT_EQ(mainWindows(), 1);
    EXPECT_EQ(signInsBegun(), 0);
}

TEST_F(SingleInstanceTest, aLinkTooLongToHandOverIsDroppedWithAMessage)
{
    startAndWait();
    const QString longLink = startLink() + QStringLiteral("&email=")
        + QString(64 * 1024, QLatin1Char('a')) + QStringLiteral("%40example.com");
    const Start later = startAgain({ QStringLiteral("--"), longLink });
    EXPECT_EQ(later.exitCode, 1);
    EXPECT_TRUE(later.errors.contains(QStringLiteral("dropped"))) << later.errors.toStdString();
    EXPECT_LT(later.errors.size(), 1000) << "the link itself is written out";
    settle([] { return false; }, 1000);
    EXPECT_EQ(mainWindows(), 1) << "a second app came up";
    EXPECT_EQ(signInsBegun(), 0);
}

TEST_F(SingleInstanceTest, aLinkWithALineBreakIsDroppedWithItsOwnReason)
{
    startAndWait();
    const Start later
        = startAgain({ QStringLiteral("--"), startLink() + QStringLiteral("\n&email=a") });
    EXPECT_EQ(later.exitCode, 1);
    EXPECT_TRUE(later.errors.contains(QStringLiteral("line break"))) << later.errors.toStdString();
    EXPECT_FALSE(later.errors.contains(QStringLiteral("KiB"))) << later.errors.toStdString();
    EXPECT_FALSE(later.errors.contains(QStringLiteral("auth/start")))
        << "a link is never written out";
    settle([] { return false; }, 1000);
    EXPECT_EQ(signInsBegun(), 0);
}

TEST_F(SingleInstanceTest, aStartAfterACrashBecomesTheApp)
{
    QProcess *crashed = startAndWait();
    ASSERT_NO_FATAL_FAILURE(killApp(crashed));
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("runtime/com.tesrano.desktop.instance"))))
        << "the crashed app's socket is not left behind";

    QProcess *app = startAndWait();
    settle([] { return false; }, 1000);
    EXPECT_EQ(app->state(), QProcess::Running);
    EXPECT_EQ(mainWindows(), 1);
    // It is the running app now: a later start hands over to it.
    const Start later = startAgain({});
    EXPECT_EQ(later.exitCode, 0) << later.errors.toStdString();
}

// A new user's first command: scripts/run in a fresh clone starts the app
// against the local stand-in backend, and quitting the app ends both. The
// clone takes the programs of this build (TESRANO_RUN_PREBUILT), so the test
// never builds the tree again.

#include "BuildPaths.h"
#include "DesktopFixture.h"
#include "DesktopProcess.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpSocket>

namespace {

class RunScriptTest : public DesktopFixture { };

} // namespace

TEST_F(RunScriptTest, freshCloneStartsTheAppAgainstTheLocalBackendAndQuitsCleanly)
{
    // The commit checked out here, cloned as a new user would get it.
    const QString clone = path(QStringLiteral("clone"));
    int exitCode = -1;
    const QString head = run(QStringLiteral("git"),
                             { QStringLiteral("-C"), build_paths::source(QStringLiteral(".")),
                               QStringLiteral("rev-parse"), QStringLiteral("HEAD") },
                             &exitCode);
    ASSERT_EQ(exitCode, 0);
    run(QStringLiteral("git"),
        { QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--no-checkout"),
          build_paths::source(QStringLiteral(".")), clone },
        &exitCode, 60000);
    ASSERT_EQ(exitCode, 0);
    run(QStringLiteral("git"),
        { QStringLiteral("-C"), clone, QStringLiteral("checkout"), QStringLiteral("--quiet"),
          head },
        &exitCode, 60000);
    ASSERT_EQ(exitCode, 0);

    QProcess script;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("TESRANO_RUN_PREBUILT"), build_paths::build(QStringLiteral(".")));
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    endWithTestAsGroup(script);
    script.start(clone + QStringLiteral("/scripts/run"), {});
    ASSERT_TRUE(script.waitForStarted());
    const auto noneLeft = qScopeGuard([group = script.processId()] { endGroup(group); });

    std::optional<QString> main;
    const bool started = settle(
        [&] {
            const QString found = run(QStringLiteral("xdotool"),
                                      { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"),
                                        QLatin1Char('^') + mainWindowTitle() + QLatin1Char('$') });
            if (!found.isEmpty())
                main = found.split(QLatin1Char('\n')).first();
            return main.has_value() || script.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(started && main) << script.readAll().toStdString();
    snapshot(QStringLiteral("shell-scripts-run"));

    // The app was pointed at the stand-in, which listens.
    QFile portFile(clone + QStringLiteral("/.run/port"));
    ASSERT_TRUE(portFile.open(QIODevice::ReadOnly));
    const quint16 port = portFile.readAll().trimmed().toUShort();
    ASSERT_NE(port, 0);
    const QSettings settings(clone + QStringLiteral("/.run/config/Tesrano/Tesrano.conf"),
                             QSettings::IniFormat);
    EXPECT_EQ(settings.value(QStringLiteral("gateway.base")).toString(),
              QStringLiteral("http://127.0.0.1:%1").arg(port));
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(probe.waitForConnected(3000));
    probe.abort();
    EXPECT_TRUE(QFile::exists(
        clone + QStringLiteral("/.run/data/applications/com.tesrano.desktop.desktop")));

    // The user quits the app; the script ends and takes the stand-in along.
    run(QStringLiteral("xdotool"),
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), *main });
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+q") });
    const bool ended = settle([&] { return script.state() == QProcess::NotRunning; }, 20000);
    ASSERT_TRUE(ended) << script.readAll().toStdString();
    EXPECT_EQ(script.exitCode(), 0) << script.readAll().toStdString();
    QTcpSocket after;
    after.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_FALSE(after.waitForConnected(1000)) << "the stand-in backend still listens";
}

// A new user's first command: scripts/run in a fresh clone starts the app
// against the local stand-in backend, and quitting the app ends both. The
// clone takes the programs of this build (TESRANO_RUN_PREBUILT), so the test
// never builds the tree again.

#include "BuildPaths.h"
#include "DesktopFixture.h"
#include "DesktopProcess.h"

#include "ExampleSession.h"
#include "backend/AuthService.h"
#include "store/Keychain.h"
#include "store/SessionRepository.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

class RunScriptTest : public DesktopFixture {
protected:
    // The commit checked out here, cloned as a new user would get it.
    QString cloneHead()
    {
        const QString clone = path(QStringLiteral("clone"));
        int exitCode = -1;
        const QString head = run(QStringLiteral("git"),
                                 { QStringLiteral("-C"), build_paths::source(QStringLiteral(".")),
                                   QStringLiteral("rev-parse"), QStringLiteral("HEAD") },
                                 &exitCode);
        EXPECT_EQ(exitCode, 0);
        run(QStringLiteral("git"),
            { QStringLiteral("clone"), QStringLiteral("--quiet"), QStringLiteral("--no-checkout"),
              build_paths::source(QStringLiteral(".")), clone },
            &exitCode, 60000);
        EXPECT_EQ(exitCode, 0);
        run(QStringLiteral("git"),
            { QStringLiteral("-C"), clone, QStringLiteral("checkout"), QStringLiteral("--quiet"),
              head.trimmed() },
            &exitCode, 60000);
        EXPECT_EQ(exitCode, 0);
        return clone;
    }

    // scripts/run of `clone` on this build's programs, once its app shows
    // its main window (mapped or put away); null with a failure when it does
    // not.
    QProcess *startScript(const QString &clone)
    {
        auto script = std::make_unique<QProcess>();
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("TESRANO_RUN_PREBUILT"), build_paths::build(QStringLiteral(".")));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        script->setProcessEnvironment(env);
        script->setProcessChannelMode(QProcess::MergedChannels);
        endWithTestAsGroup(*script);
        script->start(clone + QStringLiteral("/scripts/run"), {});
        EXPECT_TRUE(script->waitForStarted());
        m_groups.push_back(script->processId());
        const bool started = settle(
            [&] {
                m_main = appWindow();
                return m_main.has_value() || script->state() == QProcess::NotRunning;
            },
            60000);
        EXPECT_TRUE(started && m_main) << script->readAll().toStdString();
        m_scripts.push_back(std::move(script));
        return m_main ? m_scripts.back().get() : nullptr;
    }

    std::optional<QString> appWindow()
    {
        const QString found = run(QStringLiteral("xdotool"),
                                  { QStringLiteral("search"), QStringLiteral("--name"),
                                    QLatin1Char('^') + mainWindowTitle() + QLatin1Char('$') });
        if (found.isEmpty())
            return std::nullopt;
        return found.split(QLatin1Char('\n')).first();
    }

    // Quits the app as a user does, and waits for the script to end.
    void quit(QProcess &script)
    {
        EXPECT_TRUE(giveKeyboardTo(*m_main));
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+q") });
        EXPECT_TRUE(settle([&] { return script.state() == QProcess::NotRunning; }, 20000))
            << script.readAll().toStdString();
    }

    static quint16 portOf(const QString &clone)
    {
        QFile file(clone + QStringLiteral("/.run/port"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toUShort() : 0;
    }

    // Every text the app shows on the Library page, read over AT-SPI once it
    // shows either `title` or its empty state.
    QString libraryTexts(const QString &title)
    {
        EXPECT_TRUE(giveKeyboardTo(*m_main));
        // The keyboard starts on the first page button; the Library's is next.
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Tab") });
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("space") });
        const QString pid
            = run(QStringLiteral("xdotool"), { QStringLiteral("getwindowpid"), *m_main }).trimmed();
        QString texts;
        settle([&] {
            texts = run(
                QStringLiteral("/usr/bin/python3"),
                { build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py")),
                  QStringLiteral("texts"), pid });
            return texts.contains(QStringLiteral("Your notes, ready to review."))
                && (texts.contains(title) || texts.contains(QStringLiteral("A fresh page.")));
        });
        return texts;
    }

    void TearDown() override
    {
        for (const qint64 group : m_groups)
            endGroup(group);
        DesktopFixture::TearDown();
    }

    std::optional<QString> m_main;
    std::vector<std::unique_ptr<QProcess>> m_scripts;
    std::vector<qint64> m_groups;
};

// Saves `record` in the store of `owner`; the failure's description, if any.
QCoro::Task<std::optional<QString>> saveInStore(QString owner, Keychain keychain, QString root,
                                                SessionRecord record)
{
    auto opened
        = co_await SessionRepository::open(std::move(owner), std::move(keychain), std::move(root));
    if (!opened)
        co_return opened.error().description;
    const auto saved = co_await opened->save(std::move(record));
    if (!saved)
        co_return saved.error().description;
    co_return std::nullopt;
}

// What a browser sign-in during the first start and a session saved then
// leave behind: the credentials bound to the stand-in's origin, in the
// keyring entry of scripts/run, and the session in that account's store
// under .run/.
void signInAndSaveASession(const QString &clone, const QString &origin, const QString &title)
{
    const Keychain keychain(QStringLiteral("com.tesrano.desktop.local"));
    AuthService auth(keychain, false, [] { return QDateTime::currentDateTimeUtc(); });
    auth.setBaseURL(origin);
    const auto credentials = DeviceCredentials::fromJson(QJsonObject {
        { QStringLiteral("accessToken"), QStringLiteral("first-start-access") },
        { QStringLiteral("refreshToken"), QStringLiteral("first-start-refresh") },
        { QStringLiteral("userID"), QStringLiteral("fake-user") },
        { QStringLiteral("deviceID"), QStringLiteral("fake-device-1") },
        { QStringLiteral("expiresIn"), 3600 },
        { QStringLiteral("fixture"), false },
    });
    ASSERT_TRUE(credentials);
    ASSERT_TRUE(QCoro::waitFor(auth.save(*credentials)));
    SessionRecord record = ExampleSession::record(QDateTime::currentDateTimeUtc());
    record.isExample = false;
    record.title = title;
    const auto failure
        = QCoro::waitFor(saveInStore(origin + QStringLiteral(":fake-user"), keychain,
                                     clone + QStringLiteral("/.run/data/Tesrano"), record));
    ASSERT_FALSE(failure) << failure->toStdString();
}

} // namespace

TEST_F(RunScriptTest, freshCloneStartsTheAppAgainstTheLocalBackendAndQuitsCleanly)
{
    const QString clone = cloneHead();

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
    ASSERT_TRUE(giveKeyboardTo(*main));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+q") });
    const bool ended = settle([&] { return script.state() == QProcess::NotRunning; }, 20000);
    ASSERT_TRUE(ended) << script.readAll().toStdString();
    EXPECT_EQ(script.exitCode(), 0) << script.readAll().toStdString();
    QTcpSocket after;
    after.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_FALSE(after.waitForConnected(1000)) << "the stand-in backend still listens";
}

// The account and the Library belong to the stand-in's origin: a second
// scripts/run puts the stand-in on the port of the first, and finds the
// account signed in and the first session in the Library. With that port
// taken by another program, the script says so and takes another.
TEST_F(RunScriptTest, aSecondStartFindsTheAccountAndTheLibraryOfTheFirst)
{
    const Keychain keychain(QStringLiteral("com.tesrano.desktop.local"));
    const auto forget = qScopeGuard(
        [&] { QCoro::waitFor(keychain.remove(QStringLiteral("device-credential"))); });
    const QString clone = cloneHead();
    ASSERT_TRUE(QDir().mkpath(clone + QStringLiteral("/.run/config/Tesrano")));
    {
        QSettings settings(clone + QStringLiteral("/.run/config/Tesrano/Tesrano.conf"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("onboarding.v2.complete"), true);
        settings.setValue(QStringLiteral("audioSetup.v1.complete"), true);
        settings.setValue(QStringLiteral("quickListeningConsent.v1"), true);
    }

    QProcess *first = startScript(clone);
    ASSERT_NE(first, nullptr);
    const quint16 port = portOf(clone);
    ASSERT_NE(port, 0);
    quit(*first);
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString title = QStringLiteral("Mock interview with the first start");
    signInAndSaveASession(clone, origin, title);

    QProcess *second = startScript(clone);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(portOf(clone), port) << "the stand-in moved to another origin";
    const QString shown = libraryTexts(title);
    EXPECT_TRUE(shown.contains(title)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("A fresh page.")));
    snapshot(QStringLiteral("shell-scripts-run-second-start-library"));
    quit(*second);

    // Another program took the port meanwhile.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port));
    QProcess *third = startScript(clone);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(portOf(clone), port);
    const QString said = QString::fromUtf8(third->readAll());
    EXPECT_TRUE(said.contains(QStringLiteral("port %1 of the last start is taken").arg(port)))
        << said.toStdString();
    quit(*third);
}

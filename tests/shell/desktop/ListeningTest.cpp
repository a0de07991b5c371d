// Quitting while a session runs, with the app's status item on a tray of
// the session bus: the test starts listening from the item's menu, as a
// user would from the panel, then sends SIGTERM as a logout or `kill` does.

#include "BuildPaths.h"
#include "DesktopFixture.h"
#include "FakeLogind.h"
#include "FakeScreenSaver.h"
#include "SmallDisk.h"
#include "SoundServer.h"
#include "StatusItemClient.h"
#include "StatusNotifierHost.h"
#include "XsmpManager.h"

#include "backend/AuthService.h"
#include "backend/DeviceCredentials.h"
#include "shell/TerminateGate.h"
#include "store/Keychain.h"
#include "store/SessionRepository.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QPoint>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSize>
#include <QThread>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <csignal>
#include <optional>

namespace {

class ListeningTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        ASSERT_TRUE(host->start()) << "the tray's bus name is taken";
    }

    QString itemProperty(const QString &item, const QString &name)
    {
        return StatusItemClient(item).property(name);
    }

    // Clicks the menu row with this label, as the tray would.
    bool click(const QString &item, const QString &label)
    {
        StatusItemClient client(item);
        const bool clicked = client.click(label);
        layout = client.layout();
        return clicked;
    }

    QString requestList()
    {
        QStringList paths;
        for (const FakeHttpRequest &request : backend.requests())
            paths.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
        return paths.join(QStringLiteral(", "));
    }

    QStringList storedFiles()
    {
        QStringList files;
        QDirIterator it(path(QStringLiteral("data/Tesrano")), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
        return files;
    }

    // Signs in, starts the app after the guide and starts listening from the
    // status item; returns the item's bus name.
    QString startListening()
    {
        signIn();
        finishGuideAndAudioSetup();
        app = startApp();
        const QString item = statusItem();
        if (item.isEmpty())
            return {};
        EXPECT_TRUE(itemProperty(item, QStringLiteral("ToolTip"))
                        .contains(QStringLiteral("Ready when you are")));
        clickStartListening(item);
        expectListening(item);
        return item;
    }

    // The panel shown and the app known to logind, settled before a lock.
    void awaitPanelAndLogind(FakeLogind &logind, std::optional<QString> &panel)
    {
        ASSERT_TRUE(settle([&] {
            panel = window(app->processId(), QStringLiteral("Tesrano"));
            return panel && viewable(*panel);
        })) << "the panel does not show";
        ASSERT_TRUE(settle([&] { return logind.asked() > 0; }));
        settle([] { return false; }, 500);
    }

    // The status item of an app started after the guide, without a session.
    QString startIdle()
    {
        finishGuideAndAudioSetup();
        app = startApp();
        return statusItem();
    }

    QString statusItem()
    {
        if (!settle([&] { return !host->items().isEmpty(); })) {
            ADD_FAILURE() << "no status item";
            return {};
        }
        return host->items().first();
    }

    void clickStartListening(const QString &item)
    {
        EXPECT_TRUE(settle([&] { return click(item, QStringLiteral("Start listening")); }))
            << layout.toStdString();
    }

    void expectListening(const QString &item)
    {
        EXPECT_TRUE(settle(
            [&] {
                FakeLiveConnection *live = backend.lastLiveConnection();
                return live && !live->receivedOfType(QStringLiteral("audio")).isEmpty();
            },
            30000))
            << "no audio reached the backend; requests: " << requestList().toStdString();
        EXPECT_TRUE(settle([&] { return tooltip(item).contains(QStringLiteral("Listening")); }));
    }

    QString tooltip(const QString &item) { return itemProperty(item, QStringLiteral("ToolTip")); }

    // The server's index of the app's device watch connection, if it has one.
    std::optional<QString> deviceWatch()
    {
        QByteArray clients;
        if (!sound_server::pactl({ QStringLiteral("list"), QStringLiteral("clients") }, &clients))
            return std::nullopt;
        const QString process = QString::number(app->processId());
        // Each client's entry starts "Client #<index>" and lists its properties.
        QString index;
        bool named = false;
        for (const QString &line : QString::fromUtf8(clients).split(QLatin1Char('\n'))) {
            const QString property = line.trimmed();
            if (line.startsWith(QLatin1String("Client #"))) {
                index = line.mid(8);
                named = false;
            } else if (property == QLatin1String("application.name = \"Tesrano device watch\"")) {
                named = true;
            } else if (named
                       && property
                           == QStringLiteral("application.process.id = \"%1\"").arg(process)) {
                return index;
            }
        }
        return std::nullopt;
    }

    // Other programs' short playback, as on a desktop during a call: spoken
    // sentences in a row, blips, players killed while their stream starts,
    // two at once.
    void otherProgramsComeAndGo()
    {
        const QString sink = QStringLiteral("tesrano_speakers");
        const auto shell = [&](const QString &command) {
            run(QStringLiteral("sh"), { QStringLiteral("-c"), command });
        };
        for (int i = 0; i < 6; ++i)
            shell(QStringLiteral("espeak-ng --stdout 'Tell me about a project.' | paplay -d ")
                  + sink);
        for (const int bytes : { 5760, 19200, 28800, 240 })
            shell(QStringLiteral("head -c %1 /dev/zero | pacat --raw --format=s16le "
                                 "--rate=48000 --channels=1 -d %2")
                      .arg(bytes)
                      .arg(sink));
        for (const int delay : { 0, 3, 10, 30 }) {
            QProcess player;
            player.start(QStringLiteral("pacat"),
                         { QStringLiteral("--raw"), QStringLiteral("-d"), sink });
            player.waitForStarted();
            QThread::msleep(static_cast<unsigned long>(delay));
            player.kill();
            player.waitForFinished();
        }
        shell(QStringLiteral("for n in 1 2; do head -c 14400 /dev/zero | pacat --raw "
                             "--format=s16le --rate=48000 --channels=1 -d %1 & done; wait")
                  .arg(sink));
    }

    qsizetype computerAudioFrames(FakeLiveConnection *live)
    {
        const QList<QJsonObject> audio = live->receivedOfType(QStringLiteral("audio"));
        return std::count_if(audio.begin(), audio.end(), [](const QJsonObject &frame) {
            return frame.value(QStringLiteral("track")).toString() == QStringLiteral("system");
        });
    }

    // Computer audio reaches the backend after the other programs went.
    void expectComputerAudioGoesOn(FakeLiveConnection *live)
    {
        const qsizetype before = computerAudioFrames(live);
        EXPECT_TRUE(settle([&] { return computerAudioFrames(live) > before + 20; }))
            << "computer audio stopped reaching the backend";
    }

    QProcess *app = nullptr;
    QString layout;
    QObject hostOwner;
    StatusNotifierHost *host = new StatusNotifierHost(&hostOwner);
};

} // namespace

TEST_F(ListeningTest, sigtermWhileListeningStopsOnceSavesTheRecordAndExits)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    FakeLiveConnection *live = backend.lastLiveConnection();
    ASSERT_EQ(backend.registeredSessions().size(), 1);

    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    ASSERT_TRUE(settle([&] { return app->state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_EQ(live->receivedOfType(QStringLiteral("stop")).size(), 1);
    const QString session = backend.registeredSessions().first();
    const QStringList files = storedFiles();
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [&](const QString &file) {
        return file.contains(session, Qt::CaseInsensitive);
    })) << files.join(QLatin1Char(' ')).toStdString();
}

namespace {

// The words of a session as its store holds them; nothing when the store
// has no such record.
QCoro::Task<std::optional<QStringList>> storedWords(QString owner, QString keychain, QString root,
                                                    QUuid session)
{
    auto opened
        = co_await SessionRepository::open(std::move(owner), Keychain(keychain), std::move(root));
    if (!opened)
        co_return std::nullopt;
    const auto listing = co_await opened->list();
    if (!listing)
        co_return std::nullopt;
    for (const SessionRecord &record : listing->records) {
        if (record.id != session)
            continue;
        QStringList words;
        for (const TranscriptSegment &segment : record.transcript.segments())
            words.append(segment.text);
        co_return words;
    }
    co_return std::nullopt;
}

} // namespace

// The desktop's session manager asks the app to save at a checkpoint (Xfce's
// and KDE's "save session") and as a logout begins. Neither ends the
// interview: the record is saved with what was heard so far, final or not,
// and listening goes on, also once the user cancels the logout. The
// manager's Die, as the logout goes on, quits: the session stopped once and
// saved.
TEST_F(ListeningTest, sessionManagersCheckpointSavesAndListeningGoesOnUntilItsDie)
{
    XsmpManager manager;
    QString problem;
    const std::optional<QString> address = manager.start(&problem);
    ASSERT_TRUE(address) << problem.toStdString();
    extraEnvironment[QStringLiteral("SESSION_MANAGER")] = *address;
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(settle([&] { return manager.registered() == 1; }))
        << "the app did not register with the session manager";
    FakeLiveConnection *live = backend.lastLiveConnection();
    const QString session = backend.registeredSessions().first();
    const QString heard = QStringLiteral("Tell me about the hardest bug you fixed");
    live->sendTranscript(QJsonObject {
        { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
        { QStringLiteral("track"), QStringLiteral("system") },
        { QStringLiteral("startMS"), 500 },
        { QStringLiteral("endMS"), 3200 },
        { QStringLiteral("revision"), 1 },
        { QStringLiteral("text"), heard },
        { QStringLiteral("final"), false },
        { QStringLiteral("sequenceStart"), 0 },
        { QStringLiteral("sequenceEnd"), 10 },
    });
    // The words reach the app over loopback well within this.
    settle([] { return false; }, 1500);
    AuthService auth(Keychain(keychainService()), false, {});
    auth.setBaseURL(backend.origin());
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    ASSERT_TRUE(credentials);
    const auto stored = [&] {
        return QCoro::waitFor(storedWords(auth.baseURL() + QLatin1Char(':') + credentials->userID,
                                          keychainService(), path(QStringLiteral("data/Tesrano")),
                                          QUuid::fromString(session)));
    };
    ASSERT_EQ(stored(), QStringList()) << "the words were kept before the checkpoint asked";

    const auto listeningGoesOn = [&](const char *after) {
        const qsizetype frames = live->receivedOfType(QStringLiteral("audio")).size();
        EXPECT_TRUE(settle([&] {
            return live->receivedOfType(QStringLiteral("audio")).size() > frames + 20;
        })) << "audio stopped reaching the backend after "
            << after;
        EXPECT_EQ(app->state(), QProcess::Running) << after;
        EXPECT_TRUE(live->receivedOfType(QStringLiteral("stop")).isEmpty()) << after;
        EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Listening")))
            << after << ": " << tooltip(item).toStdString();
    };

    manager.saveYourself(false);
    ASSERT_TRUE(settle([&] { return manager.allSaved(); })) << manager.answers() << " answers";
    manager.saveComplete();
    EXPECT_TRUE(settle([&] { return stored() == QStringList { heard }; }))
        << "the checkpoint did not save the words heard";
    listeningGoesOn("the checkpoint");

    manager.saveYourself(true);
    ASSERT_TRUE(settle([&] { return manager.allSaved(); })) << manager.answers() << " answers";
    manager.shutdownCancelled();
    listeningGoesOn("the cancelled logout");

    manager.saveYourself(true);
    ASSERT_TRUE(settle([&] { return manager.allSaved(); })) << manager.answers() << " answers";
    manager.die();
    ASSERT_TRUE(settle([&] { return app->state() == QProcess::NotRunning; }, 20000))
        << "the app did not end at the manager's Die";
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_EQ(live->receivedOfType(QStringLiteral("stop")).size(), 1);
    EXPECT_EQ(stored(), QStringList { heard });
}

// Right after a login the keyring may answer late, and the app's stored
// sign-in then arrives after its status item. "Start listening" clicked in
// between starts the session once the sign-in is in, rather than sending a
// signed-in user to sign in.
TEST_F(ListeningTest, startListeningBeforeTheKeyringAnswersStartsOnceItHas)
{
    signIn();
    finishGuideAndAudioSetup();
    const QDBusReply<uint> keyring = QDBusConnection::sessionBus().interface()->servicePid(
        QStringLiteral("org.freedesktop.secrets"));
    ASSERT_TRUE(keyring.isValid()) << "no Secret Service on the session bus";
    const auto pid = static_cast<pid_t>(keyring.value());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    auto answer = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    app = startApp();
    const QString item = statusItem();
    ASSERT_FALSE(item.isEmpty());
    clickStartListening(item);
    settle([] { return false; }, 1000);
    EXPECT_TRUE(backend.requests().isEmpty()) << requestList().toStdString();
    answer.dismiss();
    ::kill(pid, SIGCONT);
    expectListening(item);
}

namespace {

// The app's data folder on a small disk that fills up while a session
// listens, so the session's last save fails and stays pending at quit.
class FullDiskQuitTest : public ListeningTest {
protected:
    void SetUp() override
    {
        ListeningTest::SetUp();
        if (HasFatalFailure())
            return;
        disk.emplace(path(QStringLiteral("data")));
        if (!disk->mounted()) {
            GTEST_SKIP() << "a small tmpfs could not be mounted here (" << disk->failure()
                         << "); the failed save needs one";
        }
        appErrorsFile = path(QStringLiteral("errors.txt"));
    }

    void TearDown() override
    {
        ListeningTest::TearDown();
        disk.reset();
    }

    QString appErrors()
    {
        QFile file(appErrorsFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Windows of the app with this title that show.
    QStringList viewableWindows(const QString &title)
    {
        const QString found = run(
            QStringLiteral("xdotool"),
            { QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
              QStringLiteral("--pid"), QString::number(app->processId()), QStringLiteral("--name"),
              QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$') });
        return found.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // How long a quit may take at most: the stop's bound and the bound of
    // the saves after it, and some time to start and end the process.
    static constexpr int quitBoundMs = (15 + 5 + 5) * 1000;
    static constexpr const char *lossText
        = "could not be saved and will be lost when Tesrano quits";

    std::optional<SmallDisk> disk;
};

} // namespace

TEST_F(FullDiskQuitTest, sigtermWithAFailedSaveWritesWhatIsLostAndExitsWithinItsBound)
{
    startListening();
    ASSERT_FALSE(HasFailure());
    disk->fill();

    QElapsedTimer timer;
    timer.start();
    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    const bool ended = settle([&] { return app->state() == QProcess::NotRunning; }, quitBoundMs);
    if (!ended)
        snapshot(QStringLiteral("full-disk-sigterm-hangs"));
    ASSERT_TRUE(ended) << "still running " << timer.elapsed() << " ms after SIGTERM";
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    const QString errors = appErrors();
    EXPECT_TRUE(errors.contains(QLatin1String(lossText))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("The disk is full"))) << errors.toStdString();
    disk->free();
}

TEST_F(FullDiskQuitTest, theUsersOwnQuitAsksInABoxThatASignalStillEnds)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    // The panel bears the app's name too.
    const QStringList before = viewableWindows(QStringLiteral("Tesrano"));
    disk->fill();

    ASSERT_TRUE(click(item, QStringLiteral("Quit Tesrano"))) << layout.toStdString();
    const auto boxShows = [&] {
        const QStringList now = viewableWindows(QStringLiteral("Tesrano"));
        return std::any_of(now.begin(), now.end(),
                           [&](const QString &window) { return !before.contains(window); });
    };
    ASSERT_TRUE(
        settle([&] { return boxShows() || app->state() == QProcess::NotRunning; }, quitBoundMs));
    snapshot(QStringLiteral("full-disk-quit-box"));
    EXPECT_EQ(app->state(), QProcess::Running) << "the box did not wait for the user";
    EXPECT_FALSE(appErrors().contains(QLatin1String(lossText)));

    // The user walked away; the desktop's logout ends the app all the same.
    QElapsedTimer timer;
    timer.start();
    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    ASSERT_TRUE(settle([&] { return app->state() == QProcess::NotRunning; }, 5000))
        << "the box held the quit";
    EXPECT_EQ(app->exitCode(), 0);
    const QString errors = appErrors();
    EXPECT_TRUE(errors.contains(QLatin1String(lossText))) << errors.toStdString();
    disk->free();
}

TEST_F(ListeningTest, stopAfterOtherProgramsPlayedSavesTheSession)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    FakeLiveConnection *live = backend.lastLiveConnection();

    otherProgramsComeAndGo();
    expectComputerAudioGoesOn(live);
    EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Listening"))) << tooltip(item).toStdString();

    // The menu protocol writes the row's ampersand as "_&".
    ASSERT_TRUE(settle([&] { return click(item, QStringLiteral("Stop _& save")); }))
        << layout.toStdString();
    EXPECT_TRUE(settle([&] { return tooltip(item).contains(QStringLiteral("Session saved")); },
                       int(TerminateGate::stopBoundSeconds * 1000)))
        << tooltip(item).toStdString();
    EXPECT_EQ(live->receivedOfType(QStringLiteral("stop")).size(), 1);
}

TEST_F(ListeningTest, sigtermAfterOtherProgramsPlayedExitsWithinTheQuitBound)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    FakeLiveConnection *live = backend.lastLiveConnection();

    otherProgramsComeAndGo();
    expectComputerAudioGoesOn(live);

    ::kill(static_cast<pid_t>(app->processId()), SIGTERM);
    const int bound
        = int((TerminateGate::stopBoundSeconds + TerminateGate::saveBoundSeconds) * 1000);
    ASSERT_TRUE(settle([&] { return app->state() == QProcess::NotRunning; }, bound))
        << "still running " << bound << " ms after SIGTERM";
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_EQ(live->receivedOfType(QStringLiteral("stop")).size(), 1);
}

TEST_F(ListeningTest, changeOfTheDefaultSourcePausesButAVolumeChangeDoesNot)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());

    EXPECT_TRUE(sound_server::pactl({ QStringLiteral("set-sink-volume"),
                                      QStringLiteral("tesrano_speakers"), QStringLiteral("50%") }));
    EXPECT_TRUE(
        sound_server::pactl({ QStringLiteral("set-source-mute"),
                              QStringLiteral("tesrano_microphone"), QStringLiteral("toggle") }));
    EXPECT_TRUE(
        sound_server::pactl({ QStringLiteral("set-source-mute"),
                              QStringLiteral("tesrano_microphone"), QStringLiteral("toggle") }));
    settle([] { return false; }, 1500);
    EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Listening"))) << tooltip(item).toStdString();

    const QString moved = QStringLiteral("tesrano_speakers.monitor");
    EXPECT_TRUE(sound_server::pactl({ QStringLiteral("set-default-source"), moved }));
    // The server's own default, read alongside: a pause that never comes
    // then tells whether the server or the app missed the change.
    QString serverDefault;
    const bool paused = settle([&] {
        QByteArray answer;
        if (serverDefault != moved
            && sound_server::pactl({ QStringLiteral("get-default-source") }, &answer))
            serverDefault = QString::fromUtf8(answer).trimmed();
        return tooltip(item).contains(QStringLiteral("Paused"));
    });
    EXPECT_TRUE(sound_server::pactl(
        { QStringLiteral("set-default-source"), QStringLiteral("tesrano_microphone") }));
    EXPECT_TRUE(
        sound_server::pactl({ QStringLiteral("set-sink-volume"), QStringLiteral("tesrano_speakers"),
                              QStringLiteral("100%") }));
    EXPECT_TRUE(paused) << tooltip(item).toStdString()
                        << "; the server's default source: " << serverDefault.toStdString();
    EXPECT_EQ(backend.lastLiveConnection()->receivedOfType(QStringLiteral("pause")).size(), 1);
}

// Under PipeWire the device watch makes its connection anew while a session
// listens, and keeps it while none does; under the PulseAudio daemon it
// always keeps it.
TEST_F(ListeningTest, theDeviceWatchIsMadeAnewWhileListeningUnderPipeWireOnly)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    const bool pipeWire = sound_server::kind() == sound_server::Kind::pipeWire;
    std::optional<QString> listening;
    ASSERT_TRUE(settle([&] { return (listening = deviceWatch()).has_value(); }));
    // Longer than the renewal's interval, each time.
    settle([] { return false; }, 2500);
    EXPECT_EQ(deviceWatch() != listening, pipeWire) << "while listening";

    ASSERT_TRUE(settle([&] { return click(item, QStringLiteral("Stop _& save")); }))
        << layout.toStdString();
    ASSERT_TRUE(settle([&] { return tooltip(item).contains(QStringLiteral("Session saved")); },
                       int(TerminateGate::stopBoundSeconds * 1000)));
    std::optional<QString> saved;
    ASSERT_TRUE(settle([&] { return (saved = deviceWatch()).has_value(); }));
    settle([] { return false; }, 2500);
    EXPECT_EQ(deviceWatch(), saved) << "made anew with no session listening";
}

TEST_F(ListeningTest, exportOfTheCurrentViewDoesNothingWhileListening)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    // The main window in front, as the status item's menu brings it.
    ASSERT_TRUE(click(item, QStringLiteral("Prepare / history")));
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] {
        main = mainWindow(app->processId());
        return main && viewable(*main);
    }));
    ASSERT_TRUE(giveKeyboardTo(*main));

    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+shift+e") });
    settle([] { return false; }, 2000);
    EXPECT_FALSE(window(app->processId(), QStringLiteral("Save As")))
        << "the export opened its dialog during a session";
    EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Listening")));
}

TEST_F(ListeningTest, answerNowFromItsShortcutAsksTheBackendAboutTheLatestQuestion)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    const QString panel = window(app->processId(), QStringLiteral("Tesrano")).value_or(QString());
    const QString main = mainWindow(app->processId()).value_or(QString());
    const QString keyboard = keyboardWindow();
    ASSERT_NE(keyboard, panel) << "the app must not hold the keyboard here";
    ASSERT_NE(keyboard, main) << "the app must not hold the keyboard here";
    // The question also starts an automatic check. Were it answered before
    // the key reaches the app, the app would rightly say the latest answer is
    // shown and ask nothing: a key slowed by a loaded machine lost that race.
    // Held unanswered, the check is still under way when the key comes.
    backend.setHandler("POST", QStringLiteral("/v1/assist/automatic"), [](const FakeHttpRequest &) {
        FakeReply held = FakeReply::events({});
        held.delay = 600;
        return held;
    });

    // The interviewer's question, heard and final.
    backend.lastLiveConnection()->sendTranscript(QJsonObject {
        { QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() },
        { QStringLiteral("track"), QStringLiteral("system") },
        { QStringLiteral("startMS"), 500 },
        { QStringLiteral("endMS"), 3200 },
        { QStringLiteral("revision"), 1 },
        { QStringLiteral("text"), QStringLiteral("Could you tell me about a project you led?") },
        { QStringLiteral("final"), true },
        { QStringLiteral("sequenceStart"), 0 },
        { QStringLiteral("sequenceEnd"), 10 },
    });
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+alt+a") });

    const auto requested = [&] {
        for (const FakeHttpRequest &request :
             backend.requestsTo("POST", QStringLiteral("/v1/assist/automatic")))
            if (request.json().value(QStringLiteral("requested")).toBool())
                return true;
        return false;
    };
    EXPECT_TRUE(settle(requested, 20000)) << "requests: " << requestList().toStdString();
    EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Listening")));
}

TEST_F(ListeningTest, replayGuideDuringASessionOnlyShowsTheMainWindowWithItsNotice)
{
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(click(item, QStringLiteral("Prepare / history")));
    std::optional<QString> main;
    ASSERT_TRUE(settle([&] {
        main = mainWindow(app->processId());
        return main && viewable(*main);
    }));
    ASSERT_TRUE(giveKeyboardTo(*main));

    // The application menu at the menu bar's leading end, then its third
    // entry.
    const QPoint corner = position(*main);
    run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(corner.x() + 30),
          QString::number(corner.y() + 10), QStringLiteral("click"), QStringLiteral("1") });
    settle([] { return false; }, 500);
    run(QStringLiteral("xdotool"),
        { QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"),
          QStringLiteral("Down"), QStringLiteral("Return") });
    settle([] { return false; }, 1500);
    snapshot(QStringLiteral("shell-replay-guide-during-session"));

    EXPECT_EQ(keyboardWindow(), *main) << "the keyboard stays with the main window";
    EXPECT_TRUE(viewable(*main));
    EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Listening")));
}

namespace {

// Every lock the app hears of, with a session listening or none: a listening
// session pauses and its audio stops reaching the backend, the panel goes,
// and nothing brings it back while the screen stays locked, none of the
// global keys either; the unlock brings it back where it was and resumes
// nothing.
enum class LockSignal { sessionLock, lockedHint, screenSaver };

struct LockRow {
    LockSignal signal;
    bool listening;
};

std::string lockRowName(const LockRow &row)
{
    static const char *const names[] = { "sessionLock", "lockedHint", "screenSaver" };
    return std::string(names[int(row.signal)]) + (row.listening ? "WhileListening" : "WhileIdle");
}

void PrintTo(const LockRow &row, std::ostream *out)
{
    *out << lockRowName(row);
}

class ScreenLockTest : public ListeningTest, public testing::WithParamInterface<LockRow> {
protected:
    void SetUp() override
    {
        ListeningTest::SetUp();
        ASSERT_TRUE(logind.start()) << "logind's name is taken on the private bus";
        ASSERT_TRUE(screenSaver.start()) << "the screen saver's name is taken";
        extraEnvironment[QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")] = FakeLogind::busAddress();
    }

    void setLocked(bool locked)
    {
        switch (GetParam().signal) {
        case LockSignal::sessionLock:
            locked ? logind.lock() : logind.unlock();
            return;
        case LockSignal::lockedHint:
            logind.setLockedHint(locked);
            return;
        case LockSignal::screenSaver:
            screenSaver.setActive(locked);
            return;
        }
    }

    FakeLogind logind;
    FakeScreenSaver screenSaver;
};

TEST_P(ScreenLockTest, pausesKeepsThePanelAwayAndTheUnlockBringsItBack)
{
    const LockRow &row = GetParam();
    const QString item = row.listening ? startListening() : startIdle();
    ASSERT_FALSE(HasFailure());
    const QString phaseWord
        = row.listening ? QStringLiteral("Paused") : QStringLiteral("Ready when you are");
    std::optional<QString> panel;
    ASSERT_TRUE(settle([&] {
        panel = window(app->processId(), QStringLiteral("Tesrano"));
        return panel && viewable(*panel);
    })) << "the panel does not show";
    ASSERT_TRUE(settle([&] { return logind.asked() > 0; }))
        << "the app never asked logind for its session";
    // Time for the app's watch of the session to reach the bus.
    settle([] { return false; }, 500);
    const QPoint place = position(*panel);

    setLocked(true);
    EXPECT_TRUE(settle([&] { return !viewable(*panel); }, 5000))
        << "the panel stayed over the locked screen";
    EXPECT_TRUE(settle([&] { return tooltip(item).contains(phaseWord); }))
        << tooltip(item).toStdString();
    if (row.listening) {
        FakeLiveConnection *live = backend.lastLiveConnection();
        ASSERT_NE(live, nullptr);
        const qsizetype sent = live->receivedOfType(QStringLiteral("audio")).size();
        settle([] { return false; }, 1500);
        EXPECT_EQ(live->receivedOfType(QStringLiteral("audio")).size(), sent)
            << "audio still goes out behind the lock";
    }

    for (const QString &keys :
         { QStringLiteral("ctrl+alt+space"), QStringLiteral("ctrl+alt+Return"),
           QStringLiteral("ctrl+alt+a"), QStringLiteral("ctrl+alt+p"), QStringLiteral("ctrl+alt+s"),
           QStringLiteral("ctrl+alt+Left"), QStringLiteral("ctrl+alt+shift+Down") }) {
        run(QStringLiteral("xdotool"), { QStringLiteral("key"), keys });
        settle([] { return false; }, 400);
        EXPECT_FALSE(viewable(*panel)) << keys.toStdString() << " brought the panel back";
    }
    settle([] { return false; }, 1000);
    EXPECT_FALSE(viewable(*panel));
    EXPECT_TRUE(tooltip(item).contains(phaseWord))
        << "a key changed the session behind the lock: " << tooltip(item).toStdString();
    snapshot(QStringLiteral("shell-screen-locked"));

    setLocked(false);
    EXPECT_TRUE(settle([&] { return viewable(*panel); }, 5000)) << "the panel did not come back";
    EXPECT_EQ(position(*panel), place) << "a key moved the panel behind the lock";
    EXPECT_TRUE(tooltip(item).contains(phaseWord)) << "the unlock changed the session";
}

INSTANTIATE_TEST_SUITE_P(Locks, ScreenLockTest,
                         testing::Values(LockRow { LockSignal::sessionLock, false },
                                         LockRow { LockSignal::sessionLock, true },
                                         LockRow { LockSignal::lockedHint, false },
                                         LockRow { LockSignal::lockedHint, true },
                                         LockRow { LockSignal::screenSaver, false },
                                         LockRow { LockSignal::screenSaver, true }),
                         [](const testing::TestParamInfo<LockRow> &info) {
                             return lockRowName(info.param);
                         });

// A locker run for logind's Lock may end without a word to logind: a click
// on the status item, which the user can only make at an unlocked desktop,
// ends the lock, and the panel comes back.
class UnendedLockTest : public ListeningTest {
protected:
    void SetUp() override
    {
        ListeningTest::SetUp();
        ASSERT_TRUE(logind.start()) << "logind's name is taken on the private bus";
        extraEnvironment[QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")] = FakeLogind::busAddress();
    }

    FakeLogind logind;
};

TEST_F(UnendedLockTest, endsAtAClickOnTheStatusItem)
{
    const QString item = startIdle();
    ASSERT_FALSE(HasFailure());
    std::optional<QString> panel;
    ASSERT_NO_FATAL_FAILURE(awaitPanelAndLogind(logind, panel));

    logind.lock();
    ASSERT_TRUE(settle([&] { return !viewable(*panel); }, 5000));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+alt+space") });
    settle([] { return false; }, 1000);
    ASSERT_FALSE(viewable(*panel)) << "the lock did not hold";

    ASSERT_TRUE(settle([&] { return click(item, QStringLiteral("Prepare / history")); }));
    EXPECT_TRUE(settle([&] { return viewable(*panel); }, 5000)) << "the panel stayed away";
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+alt+space") });
    EXPECT_TRUE(settle([&] { return keyboardWindow() == *panel; }, 5000))
        << "the keys still act on nothing";
}

// The other ways back to the app once the user is at such a desktop: each
// one asks the system, which knows of no lock, and the panel comes back.
// None of them leaves the user without a window.
enum class ReturnAct { statusIcon, secondStart, showAssistant, clickInMainWindow };

std::string returnActName(ReturnAct act)
{
    static const char *const names[]
        = { "statusIcon", "secondStart", "showAssistant", "clickInMainWindow" };
    return names[int(act)];
}

void PrintTo(ReturnAct act, std::ostream *out)
{
    *out << returnActName(act);
}

class UnendedLockReturnTest : public UnendedLockTest,
                              public testing::WithParamInterface<ReturnAct> {
protected:
    void SetUp() override
    {
        UnendedLockTest::SetUp();
        // The main window's button is pressed as a screen reader presses it:
        // no mouse press comes before it.
        extraEnvironment[QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")] = QStringLiteral("1");
    }

    void act(const QString &item, const std::optional<QString> &main)
    {
        switch (GetParam()) {
        case ReturnAct::statusIcon:
            StatusItemClient(item).activate();
            return;
        case ReturnAct::secondStart: {
            QProcess *second = startApp();
            EXPECT_TRUE(settle([&] { return second->state() == QProcess::NotRunning; }))
                << "the second start did not hand over";
            return;
        }
        case ReturnAct::showAssistant: {
            int exitCode = -1;
            run(QStringLiteral("/usr/bin/python3"),
                { build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py")),
                  QStringLiteral("press"), QString::number(app->processId()),
                  QStringLiteral("Show assistant") },
                &exitCode);
            EXPECT_EQ(exitCode, 0) << "no \"Show assistant\" to press";
            return;
        }
        case ReturnAct::clickInMainWindow: {
            const QSize area = size(*main);
            run(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QStringLiteral("--window"), *main,
                  QString::number(area.width() / 2), QString::number(area.height() - 12),
                  QStringLiteral("click"), QStringLiteral("1") });
            return;
        }
        }
    }
};

TEST_P(UnendedLockReturnTest, bringsThePanelBackAndNeverLeavesNoWindow)
{
    const bool fromMainWindow
        = GetParam() == ReturnAct::showAssistant || GetParam() == ReturnAct::clickInMainWindow;
    const QString item = startIdle();
    ASSERT_FALSE(HasFailure());
    std::optional<QString> panel;
    ASSERT_NO_FATAL_FAILURE(awaitPanelAndLogind(logind, panel));
    std::optional<QString> main;
    if (fromMainWindow) {
        ASSERT_TRUE(settle([&] { return click(item, QStringLiteral("Prepare / history")); }));
        ASSERT_TRUE(settle([&] {
            main = mainWindow(app->processId());
            return main && viewable(*main);
        })) << "the main window does not show";
    }

    logind.lock();
    ASSERT_TRUE(settle([&] { return !viewable(*panel); }, 5000));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+alt+space") });
    settle([] { return false; }, 1000);
    ASSERT_FALSE(viewable(*panel)) << "the lock did not hold";

    act(item, main);
    EXPECT_TRUE(settle([&] { return viewable(*panel); }, 5000)) << "the panel stayed away";
    EXPECT_TRUE(viewable(*panel) || (main && viewable(*main))) << "no window is left";
    snapshot(QStringLiteral("shell-unended-lock-back"));
    run(QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("ctrl+alt+space") });
    EXPECT_TRUE(settle([&] { return keyboardWindow() == *panel; }, 5000))
        << "the keys still act on nothing";
}

INSTANTIATE_TEST_SUITE_P(Acts, UnendedLockReturnTest,
                         testing::Values(ReturnAct::statusIcon, ReturnAct::secondStart,
                                         ReturnAct::showAssistant, ReturnAct::clickInMainWindow),
                         [](const testing::TestParamInfo<ReturnAct> &info) {
                             return returnActName(info.param);
                         });

// A lock ends when the source that locked says it has ended, not at another
// program's word: neither a screen saver signal from a program that does not
// own the screen saver's name, nor the other source's end, nor the status
// item's menu or icon worked by any client while the system says the screen
// is locked. Nothing behind the lock resumes the session.
enum class Locker { logind, screenSaver };

void PrintTo(Locker locker, std::ostream *out)
{
    *out << (locker == Locker::logind ? "logind" : "screenSaver");
}

class ForeignUnlockTest : public ListeningTest, public testing::WithParamInterface<Locker> {
protected:
    void SetUp() override
    {
        ListeningTest::SetUp();
        ASSERT_TRUE(logind.start()) << "logind's name is taken on the private bus";
        ASSERT_TRUE(screenSaver.start()) << "the screen saver's name is taken";
        extraEnvironment[QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS")] = FakeLogind::busAddress();
    }

    // As a desktop's locker reports it: logind's signal with its hint, or
    // the screen saver's.
    void lockBy(Locker locker, bool locked)
    {
        if (locker == Locker::screenSaver) {
            screenSaver.setActive(locked);
            return;
        }
        locked ? logind.lock() : logind.unlock();
        logind.setLockedHint(locked);
    }

    FakeLogind logind;
    FakeScreenSaver screenSaver;
};

TEST_P(ForeignUnlockTest, keepsTheLockAndResumesNothing)
{
    const Locker locker = GetParam();
    const Locker other = locker == Locker::logind ? Locker::screenSaver : Locker::logind;
    const QString item = startListening();
    ASSERT_FALSE(HasFailure());
    std::optional<QString> panel;
    ASSERT_NO_FATAL_FAILURE(awaitPanelAndLogind(logind, panel));

    lockBy(locker, true);
    ASSERT_TRUE(settle([&] { return !viewable(*panel); }, 5000));
    ASSERT_TRUE(settle([&] { return tooltip(item).contains(QStringLiteral("Paused")); }));
    FakeLiveConnection *live = backend.lastLiveConnection();
    ASSERT_NE(live, nullptr);
    settle([] { return false; }, 500);
    const qsizetype sent = live->receivedOfType(QStringLiteral("audio")).size();
    const auto expectStillLocked = [&](const char *after) {
        settle([] { return false; }, 2000);
        EXPECT_FALSE(viewable(*panel)) << after << " brought the panel over the lock";
        EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Paused")))
            << after << " changed the session: " << tooltip(item).toStdString();
        EXPECT_EQ(live->receivedOfType(QStringLiteral("audio")).size(), sent)
            << after << " sent audio from behind the lock";
    };

    run(QStringLiteral("dbus-send"),
        { QStringLiteral("--session"), QStringLiteral("--type=signal"),
          QStringLiteral("/org/freedesktop/ScreenSaver"),
          QStringLiteral("org.freedesktop.ScreenSaver.ActiveChanged"),
          QStringLiteral("boolean:false") });
    expectStillLocked("a screen saver signal from another program");
    lockBy(other, false);
    expectStillLocked("the other source's end");
    ASSERT_TRUE(click(item, QStringLiteral("Pause / resume"))) << layout.toStdString();
    expectStillLocked("the menu's \"Pause / resume\"");
    StatusItemClient(item).activate();
    expectStillLocked("a click on the icon");
    snapshot(QStringLiteral("shell-foreign-unlock"));

    lockBy(locker, false);
    EXPECT_TRUE(settle([&] { return viewable(*panel); }, 5000))
        << "the lock's own end did not bring the panel back";
    EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Paused"))) << "the unlock resumed";
}

INSTANTIATE_TEST_SUITE_P(Lockers, ForeignUnlockTest,
                         testing::Values(Locker::logind, Locker::screenSaver),
                         [](const testing::TestParamInfo<Locker> &info) {
                             return std::string(info.param == Locker::logind ? "logind"
                                                                             : "screenSaver");
                         });

} // namespace

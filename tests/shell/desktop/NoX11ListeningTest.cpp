// The real tesrano where no X11 display answers at all: a Wayland session
// whose compositor runs no XWayland. The global keys, the window list and
// screenshots need X11; the microphone and the whole computer audio need only
// the sound server, so listening started from the status item, as from the
// panel, records both.

#include "BuildPaths.h"
#include "DesktopFixture.h"
#include "SoundServer.h"
#include "StatusItemClient.h"
#include "StatusNotifierHost.h"

#include <QFile>
#include <QJsonObject>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace {

const QString socketName = QStringLiteral("wayland-tesrano-no-x11");

class NoX11ListeningTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(host->start()) << "the tray's bus name is taken";
        // Started from the desktop's menu: no platform chosen, and no X11
        // display to find.
        droppedEnvironment << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("DISPLAY");
        extraEnvironment[QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")] = QStringLiteral("1");
    }

    void TearDown() override
    {
        DesktopFixture::TearDown();
        if (m_compositor) {
            m_compositor->terminate();
            if (!m_compositor->waitForFinished(5000)) {
                m_compositor->kill();
                m_compositor->waitForFinished();
            }
        }
    }

    // A headless weston without XWayland; the programs started after it
    // find its socket.
    void startCompositor()
    {
        m_compositor = std::make_unique<QProcess>();
        m_compositor->setProcessEnvironment(environment());
        m_compositor->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTest(*m_compositor);
        m_compositor->start(QStringLiteral("weston"),
                            { QStringLiteral("--backend=headless-backend.so"),
                              QStringLiteral("--use-pixman"), QStringLiteral("--idle-time=0"),
                              QStringLiteral("--width=1280"), QStringLiteral("--height=800"),
                              QStringLiteral("--socket=") + socketName,
                              QStringLiteral("--log=") + path(QStringLiteral("weston.log")) });
        ASSERT_TRUE(m_compositor->waitForStarted());
        ASSERT_TRUE(settle([&] {
            return QFile::exists(path(QStringLiteral("runtime/") + socketName));
        })) << "weston did not start";
        extraEnvironment[QStringLiteral("WAYLAND_DISPLAY")] = socketName;
        extraEnvironment[QStringLiteral("XDG_SESSION_TYPE")] = QStringLiteral("wayland");
    }

    QString statusItem()
    {
        if (!settle([&] { return !host->items().isEmpty(); }, 30000)) {
            ADD_FAILURE() << "no status item";
            return {};
        }
        return host->items().first();
    }

    QString tooltip(const QString &item)
    {
        return StatusItemClient(item).property(QStringLiteral("ToolTip"));
    }

    // Every text on show in the app, over AT-SPI, as a screen reader reads it.
    QString texts(qint64 pid)
    {
        return run(QStringLiteral("/usr/bin/python3"),
                   { accessibleTree(), QStringLiteral("texts"), QString::number(pid) });
    }

    // Presses the first showing control with this accessible name.
    bool press(qint64 pid, const QString &name)
    {
        int exitCode = -1;
        run(QStringLiteral("/usr/bin/python3"),
            { accessibleTree(), QStringLiteral("press"), QString::number(pid), name }, &exitCode);
        return exitCode == 0;
    }

    static QString accessibleTree()
    {
        return build_paths::source(QStringLiteral("tests/shell/desktop/accessible_tree.py"));
    }

    // The frames of the track that reached the backend.
    static QList<QJsonObject> framesOf(const FakeLiveConnection *live, const QString &track)
    {
        QList<QJsonObject> frames;
        if (!live)
            return frames;
        for (const QJsonObject &frame : live->receivedOfType(QStringLiteral("audio")))
            if (frame.value(QStringLiteral("track")).toString() == track)
                frames.append(frame);
        return frames;
    }

    // The loudest sample of the frames.
    static int peak(const QList<QJsonObject> &frames)
    {
        int loudest = 0;
        for (const QJsonObject &frame : frames) {
            const QByteArray pcm
                = QByteArray::fromBase64(frame.value(QStringLiteral("pcm")).toString().toLatin1());
            for (qsizetype at = 0; at + 1 < pcm.size(); at += 2)
                loudest
                    = std::max(loudest, std::abs(int(qFromLittleEndian<qint16>(pcm.data() + at))));
        }
        return loudest;
    }

    QObject hostOwner;
    StatusNotifierHost *host = new StatusNotifierHost(&hostOwner);
    std::unique_ptr<QProcess> m_compositor;
};

TEST_F(NoX11ListeningTest, startListeningRecordsTheMicrophoneAndTheWholeComputerAudio)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor());
    ASSERT_NO_FATAL_FAILURE(signIn());
    finishGuideAndAudioSetup();
    QProcess *app = startApp();
    const QString item = statusItem();
    ASSERT_FALSE(item.isEmpty());
    EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Ready when you are")));

    QString layout;
    ASSERT_TRUE(settle([&] {
        StatusItemClient client(item);
        const bool clicked = client.click(QStringLiteral("Start listening"));
        layout = client.layout();
        return clicked;
    })) << layout.toStdString();

    // Another program speaks on the speakers meanwhile, as the other side of
    // a call would.
    QProcess speaker;
    speaker.setProcessEnvironment(environment());
    speaker.setProcessChannelMode(QProcess::MergedChannels);
    endWithTest(speaker);
    speaker.start(QStringLiteral("sh"),
                  { QStringLiteral("-c"),
                    QStringLiteral("while :; do espeak-ng --stdout 'Tell me about a project.' "
                                   "| paplay -d tesrano_speakers; done") });
    ASSERT_TRUE(speaker.waitForStarted());
    const bool both = settle(
        [&] {
            const FakeLiveConnection *live = backend.lastLiveConnection();
            return framesOf(live, QStringLiteral("microphone")).size() > 20
                && framesOf(live, QStringLiteral("system")).size() > 20
                && peak(framesOf(live, QStringLiteral("system"))) > 1000;
        },
        30000);
    // Which side lost the speaker's sound: what the server plays and records
    // now, and what the speaker's programs said.
    QByteArray playing;
    QByteArray recording;
    sound_server::pactl(
        { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs") },
        &playing);
    sound_server::pactl(
        { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs") },
        &recording);
    speaker.kill();
    speaker.waitForFinished();
    const FakeLiveConnection *live = backend.lastLiveConnection();
    EXPECT_TRUE(both) << "frames at the backend: microphone "
                      << framesOf(live, QStringLiteral("microphone")).size() << ", system "
                      << framesOf(live, QStringLiteral("system")).size() << " peaking at "
                      << peak(framesOf(live, QStringLiteral("system"))) << "; status "
                      << tooltip(item).toStdString() << "\nplaying:\n"
                      << playing.toStdString() << "recording:\n"
                      << recording.toStdString() << "the speaker said:\n"
                      << speaker.readAll().right(2000).toStdString();
    EXPECT_TRUE(tooltip(item).contains(QStringLiteral("Listening"))) << tooltip(item).toStdString();
    EXPECT_EQ(app->state(), QProcess::Running);
}

// The guide's audio setup, as a new user meets it at first launch: the
// computer-audio step and the local check of both sources pass.
TEST_F(NoX11ListeningTest, theGuidesAudioSetupPassesBothSteps)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor());
    writeSettings({ { QStringLiteral("onboarding.v2.complete"), false },
                    { QStringLiteral("onboarding.v2.step"), 1 },
                    { QStringLiteral("quickListeningConsent.v1"), true } });
    const qint64 pid = startApp()->processId();
    QString shown;
    const auto showing = [&](const QString &text) {
        return settle(
            [&] {
                shown = texts(pid);
                return shown.contains(text);
            },
            30000);
    };
    ASSERT_TRUE(showing(QStringLiteral("Run local audio check"))) << shown.toStdString();

    ASSERT_TRUE(settle([&] { return press(pid, QStringLiteral("Computer audio")); }));
    EXPECT_TRUE(showing(QStringLiteral("Computer audio allowed. Run the local check when both "
                                       "sources are ready.")))
        << shown.toStdString();
    ASSERT_TRUE(settle([&] { return press(pid, QStringLiteral("Run local audio check")); }));
    EXPECT_TRUE(showing(QStringLiteral("Both sources passed. You're ready to continue. Listening "
                                       "has not started.")))
        << shown.toStdString();
}

} // namespace

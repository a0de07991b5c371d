#include "CaseName.h"
#include "FakeBackend.h"
#include "FakeServices.h"
#include "PrivateSoundServer.h"
#include "ServerControl.h"
#include "SignalPlayer.h"
#include "SoundServer.h"

#include "async/SystemClock.h"
#include "async/VirtualClock.h"
#include "backend/AuthService.h"
#include "model/AppModel.h"
#include "model/adapters/SessionStoreAdapter.h"
#include "shell/ProductionServices.h"
#include "store/SessionRepository.h"

#include "UuidText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool settle(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// The app's own services, with the desktop's shortcuts left alone, and a
// keychain service and a store folder of this test's own.
ProductionServices::Replacements replacements(const FakeBackend &backend, Clock &liveClock,
                                              QString storeRoot)
{
    return {
        .backendOrigin = backend.origin(),
        .storeRoot = std::move(storeRoot),
        // The connections' own limits, which the backend never lets run out here.
        .liveClock = &liveClock,
        .makeShortcuts = [] { return std::make_unique<FakeShortcuts>(); },
        .wrapLiveSpeech = {},
    };
}

// The folder of the owner's store under `root`; empty when it does not open.
QCoro::Task<QString> ownerStoreFolder(QString owner, Keychain keychain, QString root)
{
    auto opening = SessionRepository::open(std::move(owner), std::move(keychain), std::move(root));
    const auto opened = co_await std::move(opening);
    co_return opened ? opened->directory() : QString();
}

// What a sign-in of an earlier run left in the keyring.
void storeCredentials(const Keychain &keychain, FakeBackend &backend)
{
    AuthService earlier(keychain, false, [] { return QDateTime::currentDateTimeUtc(); });
    earlier.setBaseURL(backend.origin());
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    ASSERT_TRUE(credentials);
    const auto saved = QCoro::waitFor(earlier.save(*credentials));
    ASSERT_TRUE(saved) << saved.error().description().toStdString();
}

// The app's model over its own services, signed in by an earlier run: the
// launch reads the stored credentials and opens the store of their account.
class LiveSessionEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.listen());
        settings.setValue(QStringLiteral("audioSetup.v1.complete"), true);
        settings.setValue(QStringLiteral("quickListeningConsent.v1"), true);
        settings.setValue(QStringLiteral("onboarding.v2.complete"), true);
        services = std::make_unique<ProductionServices>(
            clock, keychain, settings, replacements(backend, liveClock, storeRoot));
        ASSERT_NO_FATAL_FAILURE(storeCredentials(keychain, backend));
        model = std::make_unique<AppModel>(
            AppModelEnvironment { clock, settings, *services, taskbar });
        ASSERT_TRUE(settle([&] { return services->store() != nullptr; }))
            << (model->error() ? model->error()->toStdString() : std::string("no error"));
    }

    void TearDown() override
    {
        model.reset();
        // The last tick and the connections' timers end now.
        liveClock.advance(3600);
        settle([] { return false; }, 1200);
        (void)QCoro::waitFor(keychain.remove(QStringLiteral("device-credential")));
    }

    // Starts listening with the one-button control; the live connection it
    // opened at the backend.
    FakeLiveConnection *listen()
    {
        model->toggleListening();
        if (!settle([&] { return model->phase() == SessionPhase::listening; }))
            return nullptr;
        return backend.lastLiveConnection();
    }

    FakeBackend backend;
    QTemporaryDir directory;
    QSettings settings { directory.filePath(QStringLiteral("preferences.ini")),
                         QSettings::IniFormat };
    Keychain keychain { QStringLiteral("com.tesrano.tests.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    SystemClock clock;
    VirtualClock liveClock;
    const QString storeRoot = directory.filePath(QStringLiteral("store"));
    std::unique_ptr<ProductionServices> services;
    FakeTaskbar taskbar;
    std::unique_ptr<AppModel> model;
};

TEST_F(LiveSessionEndToEnd, SpeakerAudioReachesTheBackendAndTheTranscriptIsSealedWithTheRecord)
{
    const std::optional<QString> owner = model->auth().accountOwner();
    ASSERT_TRUE(owner);
    EXPECT_NE(*owner, QStringLiteral("local-device"));
    EXPECT_EQ(services->store()->repository().directory(),
              QCoro::waitFor(ownerStoreFolder(*owner, keychain, storeRoot)));
    EXPECT_EQ(QDir(storeRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

    model->toggleListening();
    ASSERT_TRUE(settle([&] { return model->phase() == SessionPhase::listening; }))
        << (model->error() ? model->error()->toStdString() : std::string("no error"));
    EXPECT_EQ(model->mode(), QStringLiteral("live"));
    const QUuid sessionID = model->current()->id;
    EXPECT_EQ(backend.registeredSessions(), QStringList { uuidText(sessionID) });
    FakeLiveConnection *connection = backend.lastLiveConnection();
    ASSERT_NE(connection, nullptr);

    auto player = SignalPlayer::playSamples(QStringLiteral("tesrano_speakers"),
                                            sine(440, 0.5, 1.0, 48000), 48000);
    const auto systemFrames = [&] {
        int count = 0;
        for (const QJsonObject &audio : connection->receivedOfType(QStringLiteral("audio")))
            count += audio.value(QStringLiteral("track")).toString() == QStringLiteral("system");
        return count;
    };
    ASSERT_TRUE(settle([&] { return systemFrames() >= 10; }, 15000)) << systemFrames();
    EXPECT_TRUE(player->finish());

    TranscriptSegment segment;
    segment.track = Track::system;
    segment.startMS = 0;
    segment.endMS = 900;
    segment.text = QStringLiteral("What brings you to this role?");
    segment.final = true;
    connection->sendTranscript(segment.toJson());
    ASSERT_TRUE(settle([&] { return !model->current()->transcript.finals().isEmpty(); }));

    model->stop();
    ASSERT_TRUE(settle([&] { return model->phase() == SessionPhase::completed; }, 20000));
    EXPECT_EQ(model->notice(),
              QStringLiteral("Transcript saved. You can generate notes from the library."));
    EXPECT_FALSE(connection->receivedOfType(QStringLiteral("stop")).isEmpty());
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].id, sessionID);

    const auto listing = QCoro::waitFor(services->store()->repository().list());
    ASSERT_TRUE(listing) << listing.error().description.toStdString();
    ASSERT_EQ(listing->records.size(), 1);
    const SessionRecord &sealed = listing->records[0];
    EXPECT_EQ(sealed.id, sessionID);
    EXPECT_FALSE(sealed.interrupted);
    ASSERT_EQ(sealed.transcript.finals().size(), 1);
    EXPECT_EQ(sealed.transcript.finals()[0].text, QStringLiteral("What brings you to this role?"));
}

// The audio messages of one track that the backend received, from the
// `from`th audio message on.
QList<QJsonObject> audioOf(const FakeLiveConnection &connection, Track track, qsizetype from = 0)
{
    QList<QJsonObject> chosen;
    const QList<QJsonObject> audio = connection.receivedOfType(QStringLiteral("audio"));
    for (qsizetype i = from; i < audio.size(); ++i) {
        if (audio[i].value(QStringLiteral("track")).toString() == toString(track))
            chosen.append(audio[i]);
    }
    return chosen;
}

// The loudest of the messages, 1.0 being full scale.
double loudest(const QList<QJsonObject> &audio)
{
    double level = 0;
    for (const QJsonObject &message : audio) {
        const QByteArray pcm
            = QByteArray::fromBase64(message.value(QStringLiteral("pcm")).toString().toLatin1());
        const auto *samples = reinterpret_cast<const qint16 *>(pcm.constData());
        double sum = 0;
        for (qsizetype i = 0; i < pcm.size() / 2; ++i)
            sum += double(samples[i]) * samples[i];
        if (pcm.size() >= 2)
            level = std::max(level, std::sqrt(sum / double(pcm.size() / 2)) / 32768);
    }
    return level;
}

// Both tracks sent at least `count` more messages after the `from`th.
bool bothTracksSend(const FakeLiveConnection &connection, qsizetype from, qsizetype count)
{
    return audioOf(connection, Track::microphone, from).size() >= count
        && audioOf(connection, Track::system, from).size() >= count;
}

struct ServerAwayCase {
    const char *name;
    int awayMs;
    SessionPhase phase;
    std::optional<QString> error;
    std::optional<QString> notice;
};

class ServerAway : public LiveSessionEndToEnd,
                   public testing::WithParamInterface<ServerAwayCase> { };

// The sound server killed and started again, as a service manager restarts
// it: both tracks go on by themselves. A server that stays away pauses the
// session and tells of both tracks.
TEST_P(ServerAway, bothTracksGoOnOrBothAreTold)
{
    const ServerAwayCase &each = GetParam();
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    FakeLiveConnection *connection = listen();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(settle([&] { return bothTracksSend(*connection, 0, 10); }, 15000));
    // The start's own notice (where the audio goes) is not what is looked at.
    model->setNotice(std::nullopt);

    {
        sound_server::Outage outage;
        ASSERT_TRUE(outage.began());
        settle([] { return false; }, each.awayMs);
        ASSERT_TRUE(outage.end());
    }
    const qsizetype back = connection->receivedOfType(QStringLiteral("audio")).size();
    if (each.phase == SessionPhase::listening) {
        EXPECT_TRUE(settle([&] { return bothTracksSend(*connection, back, 20); }, 15000))
            << audioOf(*connection, Track::microphone, back).size() << " microphone and "
            << audioOf(*connection, Track::system, back).size() << " computer audio messages";
        EXPECT_TRUE(settle([&] { return model->listeningMessage().isEmpty(); }));
    } else {
        EXPECT_TRUE(settle([&] { return model->phase() == each.phase; }, 15000));
    }
    EXPECT_EQ(model->phase(), each.phase);
    EXPECT_EQ(model->error(), each.error);
    EXPECT_EQ(model->notice(), each.notice);
    model->stop();
    settle([&] { return model->phase() == SessionPhase::completed; }, 20000);
}

INSTANTIATE_TEST_SUITE_P(
    LiveSessionEndToEnd, ServerAway,
    testing::Values(
        ServerAwayCase { "backWithinMoments", 300, SessionPhase::listening, std::nullopt,
                         std::nullopt },
        ServerAwayCase {
            "awayForSevenSeconds", 7000, SessionPhase::paused,
            QStringLiteral("Computer audio stopped (PulseAudio error 11). Press audio to "
                           "reconnect."),
            QStringLiteral("Microphone stopped. Press audio to reconnect.") }),
    CaseName());

// After a restart of the server, the microphone's device is unplugged while
// the other side speaks: the session pauses with the device notice, which
// says no microphone is left. Resuming as the notice asks is refused and
// told: the speakers' monitor, which the server now names its default
// source, is never taken, and the user's track never carries the speakers.
TEST_F(LiveSessionEndToEnd, MicrophoneDeviceGoneAfterAServerRestartPausesAndAResumeIsRefused)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.running());
    FakeLiveConnection *connection = listen();
    ASSERT_NE(connection, nullptr);
    ASSERT_TRUE(settle([&] { return bothTracksSend(*connection, 0, 10); }, 15000));
    ASSERT_TRUE(sound_server::restart());
    const qsizetype back = connection->receivedOfType(QStringLiteral("audio")).size();
    ASSERT_TRUE(settle([&] { return bothTracksSend(*connection, back, 10); }, 15000));

    auto otherSide = SignalPlayer::playSamples(QStringLiteral("tesrano_speakers"),
                                               sine(440, 0.5, 30, 48000), 48000);
    const qsizetype speaking = connection->receivedOfType(QStringLiteral("audio")).size();
    ASSERT_TRUE(settle([&] { return loudest(audioOf(*connection, Track::system, speaking)) > 0.2; },
                       15000));
    sound_server::UnpluggedMicrophone unplugged;
    ASSERT_TRUE(unplugged.began());
    EXPECT_TRUE(settle([&] { return model->phase() == SessionPhase::paused; }, 15000));
    const QString noMicrophone = AppModel::audioChangedNotice()
        + QStringLiteral("\nNo microphone found. Connect one, or turn off the microphone.");
    EXPECT_TRUE(settle([&] { return model->notice() == noMicrophone; }))
        << model->notice().value_or(QStringLiteral("no notice")).toStdString();
    EXPECT_EQ(model->phase(), SessionPhase::paused);
    EXPECT_EQ(model->error(), std::nullopt);

    model->resume();
    EXPECT_TRUE(settle([&] { return model->error().has_value(); }, 15000));
    EXPECT_NE(model->phase(), SessionPhase::listening);
    EXPECT_EQ(model->error(),
              QStringLiteral("Microphone access is unavailable. Open Settings → Sound → Input, or "
                             "turn off this source."));
    settle([] { return false; }, 1000);
    otherSide->end();
    EXPECT_NE(model->phase(), SessionPhase::listening);
    EXPECT_LT(loudest(audioOf(*connection, Track::microphone, speaking)), 0.01);
    model->stop();
    settle([&] { return !isActive(model->phase()); }, 20000);
}

} // namespace

#include "FakeBackend.h"
#include "FakeServices.h"
#include "SignalPlayer.h"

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

TEST(LiveSessionEndToEnd, SpeakerAudioReachesTheBackendAndTheTranscriptIsSealedWithTheRecord)
{
    FakeBackend backend;
    ASSERT_TRUE(backend.listen());
    QTemporaryDir directory;
    QSettings settings(directory.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("audioSetup.v1.complete"), true);
    settings.setValue(QStringLiteral("quickListeningConsent.v1"), true);
    settings.setValue(QStringLiteral("onboarding.v2.complete"), true);
    Keychain keychain(QStringLiteral("com.tesrano.tests.")
                      + QUuid::createUuid().toString(QUuid::WithoutBraces));
    SystemClock clock;
    VirtualClock liveClock;
    const QString storeRoot = directory.filePath(QStringLiteral("store"));
    ProductionServices services(clock, keychain, settings,
                                replacements(backend, liveClock, storeRoot));
    FakeTaskbar taskbar;

    // Signed in by an earlier run: the launch reads the stored credentials
    // and opens the store of their account, no other.
    ASSERT_NO_FATAL_FAILURE(storeCredentials(keychain, backend));
    auto model
        = std::make_unique<AppModel>(AppModelEnvironment { clock, settings, services, taskbar });
    ASSERT_TRUE(settle([&] { return services.store() != nullptr; }))
        << (model->error() ? model->error()->toStdString() : std::string("no error"));
    const std::optional<QString> owner = model->auth().accountOwner();
    ASSERT_TRUE(owner);
    EXPECT_NE(*owner, QStringLiteral("local-device"));
    EXPECT_EQ(services.store()->repository().directory(),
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

    const auto listing = QCoro::waitFor(services.store()->repository().list());
    ASSERT_TRUE(listing) << listing.error().description.toStdString();
    ASSERT_EQ(listing->records.size(), 1);
    const SessionRecord &sealed = listing->records[0];
    EXPECT_EQ(sealed.id, sessionID);
    EXPECT_FALSE(sealed.interrupted);
    ASSERT_EQ(sealed.transcript.finals().size(), 1);
    EXPECT_EQ(sealed.transcript.finals()[0].text, QStringLiteral("What brings you to this role?"));

    model.reset();
    // The last tick and the connections' timers end now.
    liveClock.advance(3600);
    settle([] { return false; }, 1200);
    (void)QCoro::waitFor(keychain.remove(QStringLiteral("device-credential")));
}

} // namespace

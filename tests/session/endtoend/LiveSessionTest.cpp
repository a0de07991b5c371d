#include "FakeBackend.h"
#include "FakeServices.h"
#include "SignalPlayer.h"

#include "async/SystemClock.h"
#include "async/VirtualClock.h"
#include "backend/AuthService.h"
#include "model/AppModel.h"
#include "model/adapters/AudioCaptureAdapter.h"
#include "model/adapters/AuthAdapter.h"
#include "model/adapters/LiveSpeechAdapter.h"
#include "model/adapters/ScreenContextAdapter.h"
#include "model/adapters/SessionStoreAdapter.h"
#include "store/SessionRepository.h"

#include "UuidText.h"

#include <QCoreApplication>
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

// The real services, each behind the model's port, with a keychain service
// and a store folder of this test's own.
class RealServices final : public AppServiceFactory {
public:
    RealServices(Clock &clock, Clock &liveClock, FakeBackend &backend, Keychain keychain,
                 QString root)
        : clock(clock), liveClock(liveClock), backend(backend), keychain(std::move(keychain)),
          root(std::move(root))
    {
    }

    std::unique_ptr<ScreenContextPort> makeScreenContext() override
    {
        return std::make_unique<ScreenContextAdapter>(clock);
    }
    std::unique_ptr<AudioCapturePort> makeAudioCapture() override
    {
        return std::make_unique<AudioCaptureAdapter>(clock);
    }
    std::unique_ptr<ShortcutPort> makeShortcuts() override
    {
        return std::make_unique<FakeShortcuts>();
    }
    std::unique_ptr<AuthPort> makeAuth(bool) override
    {
        auto service = std::make_unique<AuthService>(
            keychain, false, [] { return QDateTime::currentDateTimeUtc(); });
        service->setBaseURL(backend.origin());
        auto adapter = std::make_unique<AuthAdapter>(std::move(service), clock);
        auth = adapter.get();
        return adapter;
    }
    std::shared_ptr<LiveSpeechPort> makeLiveSpeech(QUrl base, LiveSpeechPort::EventHandler event,
                                                   LiveSpeechPort::FailureHandler failure) override
    {
        return std::make_shared<LiveSpeechAdapter>(base, liveClock, std::move(event),
                                                   std::move(failure));
    }
    QCoro::Task<std::expected<OpenedStore, QString>> openStore(QString owner) override
    {
        auto opening = SessionRepository::open(owner, keychain, root);
        auto opened = co_await std::move(opening);
        if (!opened)
            co_return std::unexpected(opened.error().description);
        auto adapter = std::make_unique<SessionStoreAdapter>(std::move(*opened));
        store = adapter.get();
        co_return OpenedStore(std::move(adapter));
    }

    Clock &clock;
    // The connections' own limits, which the backend never lets run out here.
    Clock &liveClock;
    FakeBackend &backend;
    Keychain keychain;
    QString root;
    AuthAdapter *auth = nullptr;
    SessionStoreAdapter *store = nullptr;
};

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
    RealServices services(clock, liveClock, backend, keychain,
                          directory.filePath(QStringLiteral("store")));
    FakeTaskbar taskbar;

    // Signed in before the model opens its store, as after a sign-in.
    auto model
        = std::make_unique<AppModel>(AppModelEnvironment { clock, settings, services, taskbar });
    const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
    ASSERT_TRUE(credentials);
    const auto saved = QCoro::waitFor(services.auth->service().save(*credentials));
    ASSERT_TRUE(saved) << saved.error().description().toStdString();
    ASSERT_TRUE(settle([&] { return services.store != nullptr; })) << model->error()->toStdString();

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

    const auto listing = QCoro::waitFor(services.store->repository().list());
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

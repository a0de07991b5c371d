#include "shell/ProductionServices.h"

#include "shell/SharedStore.h"

#include "backend/AuthService.h"
#include "backend/BrowserSignIn.h"
#include "model/adapters/AudioCaptureAdapter.h"
#include "model/adapters/AuthAdapter.h"
#include "model/adapters/LiveSpeechAdapter.h"
#include "model/adapters/ScreenContextAdapter.h"
#include "model/adapters/SessionStoreAdapter.h"
#include "overlay/SystemShortcuts.h"
#include "store/SessionRepository.h"

#include "SessionRecord.h"

ProductionServices::ProductionServices(Clock &clock, Keychain keychain, QSettings &settings)
    : m_clock(clock), m_keychain(std::move(keychain)), m_settings(settings)
{
}

ProductionServices::~ProductionServices() = default;

std::unique_ptr<ScreenContextPort> ProductionServices::makeScreenContext()
{
    return std::make_unique<ScreenContextAdapter>(m_clock);
}

std::unique_ptr<AudioCapturePort> ProductionServices::makeAudioCapture()
{
    return std::make_unique<AudioCaptureAdapter>(m_clock);
}

std::unique_ptr<ShortcutPort> ProductionServices::makeShortcuts()
{
    return makeSystemShortcuts(m_settings);
}

std::unique_ptr<AuthPort> ProductionServices::makeAuth(bool loadStoredCredentials)
{
    auto service
        = std::make_unique<AuthService>(m_keychain, loadStoredCredentials, AuthService::Now());
    m_signIn = std::make_unique<BrowserSignIn>(*service, m_clock);
    auto adapter = std::make_unique<AuthAdapter>(std::move(service), m_clock);
    adapter->startSignIn
        = [signIn = m_signIn.get()](std::optional<QString> provider, std::optional<QString> email) {
              signIn->signIn(std::move(provider), std::move(email));
          };
    adapter->stopSignIn = [signIn = m_signIn.get()] { signIn->cancelSignIn(); };
    m_auth = adapter.get();
    return adapter;
}

AuthService *ProductionServices::authService() const
{
    return m_auth ? &m_auth->service() : nullptr;
}

std::shared_ptr<LiveSpeechPort>
ProductionServices::makeLiveSpeech(QUrl base, LiveSpeechPort::EventHandler event,
                                   LiveSpeechPort::FailureHandler failure)
{
    return std::make_shared<LiveSpeechAdapter>(base, m_clock, std::move(event), std::move(failure));
}

QCoro::Task<std::expected<OpenedStore, QString>> ProductionServices::openStore(QString owner)
{
    auto opening = SessionRepository::open(owner, m_keychain);
    auto opened = co_await std::move(opening);
    if (!opened)
        co_return std::unexpected(opened.error().description);
    auto store = std::make_shared<SessionStoreAdapter>(std::move(*opened));
    m_store = store;
    co_return OpenedStore(std::make_unique<SharedStore>(std::move(store)));
}

QCoro::Task<bool> ProductionServices::saveRecord(SessionRecord record)
{
    const std::shared_ptr<SessionStorePort> store = m_store.lock();
    if (!store)
        co_return false;
    auto saving = store->save(std::move(record));
    const auto saved = co_await std::move(saving);
    co_return saved.has_value();
}

/*
 * Builds the adapters behind the model's service ports, putting in a replacement wherever one was
 * given. Some of what it hands out is also remembered: the auth adapter by plain pointer, the
 * store by weak reference, so the accessors can reach objects that the model owns. Hence
 * authService() and signIn() give null until makeAuth has run, and store() until openStore has
 * succeeded.
 */
#include "shell/ProductionServices.h"

#include "shell/SharedStore.h"

#include "backend/AuthService.h"
#include "backend/BrowserSignIn.h"
#include "model/adapters/AudioCaptureAdapter.h"
#include "model/adapters/AuthAdapter.h"
#include "model/adapters/LiveSpeechAdapter.h"
#include "model/adapters/ScreenContextAdapter.h"
#include "model/adapters/SessionStoreAdapter.h"
#include "overlay/shortcuts/SystemShortcuts.h"
#include "store/SessionRepository.h"

ProductionServices::ProductionServices(Clock &clock, Keychain keychain, QSettings &settings)
    : ProductionServices(clock, std::move(keychain), settings, Replacements {})
{
}

ProductionServices::ProductionServices(Clock &clock, Keychain keychain, QSettings &settings,
                                       Replacements replacements)
    : m_clock(clock), m_keychain(std::move(keychain)), m_settings(settings),
      m_replacements(std::move(replacements))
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
    if (m_replacements.makeShortcuts)
        return m_replacements.makeShortcuts();
    return makeSystemShortcuts(m_settings);
}

std::unique_ptr<AuthPort> ProductionServices::makeAuth(bool loadStoredCredentials)
{
    auto service
        = std::make_unique<AuthService>(m_keychain, loadStoredCredentials, AuthService::Now());
    if (!m_replacements.backendOrigin.isEmpty())
        service->setBaseURL(m_replacements.backendOrigin);
    // The sign-in takes its reference before the service moves into the adapter below; moving the
    // unique_ptr leaves the service at the same address, so the reference stays good.
    m_signIn = std::make_unique<BrowserSignIn>(*service, m_clock);
    auto adapter = std::make_unique<AuthAdapter>(std::move(service), m_clock);
    // Both hooks hold a bare pointer to what m_signIn owns, so they may run only while this
    // factory lives and makeAuth has not been called again.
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
    // A replaced clock governs the live connections alone; the other adapters stay on m_clock.
    Clock &limits = m_replacements.liveClock ? *m_replacements.liveClock : m_clock;
    auto live
        = std::make_shared<LiveSpeechAdapter>(base, limits, std::move(event), std::move(failure));
    if (m_replacements.wrapLiveSpeech)
        return m_replacements.wrapLiveSpeech(std::move(live));
    return live;
}

QCoro::Task<std::expected<OpenedStore, QString>> ProductionServices::openStore(QString owner)
{
    auto opening = m_replacements.storeRoot.isEmpty()
        ? SessionRepository::open(owner, m_keychain)
        : SessionRepository::open(owner, m_keychain, m_replacements.storeRoot);
    auto opened = co_await std::move(opening);
    // On failure only the description goes on to the caller, and m_store keeps what it referred to
    // before.
    if (!opened)
        co_return std::unexpected(opened.error().description);
    auto store = std::make_shared<SessionStoreAdapter>(std::move(*opened));
    // Must come before the return, which moves the only strong reference into the port.
    m_store = store;
    co_return OpenedStore(std::make_unique<SharedStore>(std::move(store)));
}

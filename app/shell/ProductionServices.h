#pragma once

#include "model/AppServiceFactory.h"

#include "store/Keychain.h"

#include <QStringList>

#include <memory>

class AuthAdapter;
class AuthService;
class BrowserSignIn;
class Clock;
class QSettings;
struct SessionRecord;

// The real services behind the model's ports: PulseAudio capture, the X11
// screen sources, the backend client with the browser sign-in and the live
// gateway, the encrypted store, the global shortcuts on the X server.
class ProductionServices final : public AppServiceFactory {
public:
    // Shortcut reassignments are kept in `settings`.
    ProductionServices(Clock &clock, Keychain keychain, QSettings &settings);
    ~ProductionServices() override;

    std::unique_ptr<ScreenContextPort> makeScreenContext() override;
    std::unique_ptr<AudioCapturePort> makeAudioCapture() override;
    std::unique_ptr<ShortcutPort> makeShortcuts() override;
    std::unique_ptr<AuthPort> makeAuth(bool loadStoredCredentials) override;
    std::shared_ptr<LiveSpeechPort> makeLiveSpeech(QUrl base, LiveSpeechPort::EventHandler event,
                                                   LiveSpeechPort::FailureHandler failure) override;
    [[nodiscard]] QCoro::Task<std::expected<OpenedStore, QString>>
    openStore(QString owner) override;

    // Set once the model made its auth port; owned by the model.
    AuthService *authService() const;
    BrowserSignIn *signIn() const { return m_signIn.get(); }

    // Saves through the store the model holds now; false when it holds none
    // or the save failed.
    QCoro::Task<bool> saveRecord(SessionRecord record);

private:
    Clock &m_clock;
    Keychain m_keychain;
    QSettings &m_settings;
    AuthAdapter *m_auth = nullptr;
    std::unique_ptr<BrowserSignIn> m_signIn;
    std::weak_ptr<SessionStorePort> m_store;
};

#pragma once

#include "model/AppServiceFactory.h"

#include "store/Keychain.h"

#include <QStringList>

#include <functional>
#include <memory>

class AuthAdapter;
class AuthService;
class BrowserSignIn;
class Clock;
class QSettings;
class SessionStoreAdapter;

// The real services behind the model's ports: PulseAudio capture, the X11
// screen sources, the backend client with the browser sign-in and the live
// gateway, the encrypted store, the global shortcuts on the X server.
class ProductionServices final : public AppServiceFactory {
public:
    // What a test or a benchmark puts in place of the desktop's own; all the
    // rest is made as the app makes it, so that they run what the app runs.
    struct Replacements {
        // The origin the backend client starts with, for the one the
        // settings keep.
        QString backendOrigin;
        // The folder of the stores, for the user's data folder.
        QString storeRoot;
        // The clock of the live connections' own limits, for the app's.
        Clock *liveClock = nullptr;
        // The shortcut port, for the global shortcuts on the X server.
        std::function<std::unique_ptr<ShortcutPort>()> makeShortcuts;
        // Wraps each live connection the model asks for.
        std::function<std::shared_ptr<LiveSpeechPort>(std::shared_ptr<LiveSpeechPort>)>
            wrapLiveSpeech;
    };

    // Shortcut reassignments are kept in `settings`.
    ProductionServices(Clock &clock, Keychain keychain, QSettings &settings);
    ProductionServices(Clock &clock, Keychain keychain, QSettings &settings,
                       Replacements replacements);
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
    // The store the model holds now; null before it opened one.
    std::shared_ptr<SessionStoreAdapter> store() const { return m_store.lock(); }
    BrowserSignIn *signIn() const { return m_signIn.get(); }

private:
    Clock &m_clock;
    Keychain m_keychain;
    QSettings &m_settings;
    Replacements m_replacements;
    AuthAdapter *m_auth = nullptr;
    std::unique_ptr<BrowserSignIn> m_signIn;
    std::weak_ptr<SessionStoreAdapter> m_store;
};

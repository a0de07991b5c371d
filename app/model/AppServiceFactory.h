#pragma once

#include "AudioCapturePort.h"
#include "AuthPort.h"
#include "LiveSpeechPort.h"
#include "ScreenContextPort.h"
#include "SessionStorePort.h"
#include "ShortcutPort.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUrl>

#include <expected>
#include <memory>

// A store that opened. Wrapped, because QCoro compares its coroutine handle
// with nullptr, which is ambiguous once an awaited std::expected holds a value
// that converts from nullptr.
struct OpenedStore {
    explicit OpenedStore(std::unique_ptr<SessionStorePort> store) : store(std::move(store)) { }
    std::unique_ptr<SessionStorePort> store;
};

// Makes the services the model owns. The model calls each maker once, in its
// construction order, and keeps what it gets for its whole life.
class AppServiceFactory {
public:
    virtual ~AppServiceFactory() = default;

    virtual std::unique_ptr<ScreenContextPort> makeScreenContext() = 0;
    virtual std::unique_ptr<AudioCapturePort> makeAudioCapture() = 0;
    // Registers the global shortcuts at once.
    virtual std::unique_ptr<ShortcutPort> makeShortcuts() = 0;
    virtual std::unique_ptr<AuthPort> makeAuth(bool loadStoredCredentials) = 0;

    // Makes a live speech connection to the backend origin `base`, not yet
    // opened; one per connection attempt. Running work keeps it alive.
    virtual std::shared_ptr<LiveSpeechPort> makeLiveSpeech(QUrl base,
                                                           LiveSpeechPort::EventHandler event,
                                                           LiveSpeechPort::FailureHandler failure)
        = 0;

    // Opens the encrypted store named by `owner`; fails with a description
    // the user can read.
    [[nodiscard]] virtual QCoro::Task<std::expected<OpenedStore, QString>> openStore(QString owner)
        = 0;
};

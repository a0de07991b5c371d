#include "FakeServices.h"

std::unique_ptr<ScreenContextPort> FakeServiceFactory::makeScreenContext()
{
    auto made = std::make_unique<FakeScreenContext>();
    made->authorized = captureAuthorized;
    screen = made.get();
    this->made.push_back(QStringLiteral("screen"));
    return made;
}

std::unique_ptr<AudioCapturePort> FakeServiceFactory::makeAudioCapture()
{
    auto made = std::make_unique<FakeAudioCapture>();
    made->authorized = microphoneAuthorized;
    capture = made.get();
    this->made.push_back(QStringLiteral("capture"));
    return made;
}

std::unique_ptr<ShortcutPort> FakeServiceFactory::makeShortcuts()
{
    auto made = std::make_unique<FakeShortcuts>();
    shortcuts = made.get();
    this->made.push_back(QStringLiteral("shortcuts"));
    return made;
}

std::unique_ptr<AuthPort> FakeServiceFactory::makeAuth(bool loadStoredCredentials)
{
    auto made = std::make_unique<FakeAuth>(loadStoredCredentials);
    made->owner = accountOwner;
    auth = made.get();
    this->made.push_back(QStringLiteral("auth"));
    return made;
}

QCoro::Task<std::expected<OpenedStore, QString>>
FakeServiceFactory::openStore(QString owner)
{
    storesOpened.push_back(owner);
    if (storeFailure)
        co_return std::unexpected(*storeFailure);
    co_return OpenedStore(std::make_unique<FakeSessionStore>(owner));
}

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

QCoro::Task<std::expected<OpenedStore, QString>> FakeServiceFactory::openStore(QString owner)
{
    storesOpened.push_back(owner);
    if (storeFailure)
        co_return std::unexpected(*storeFailure);
    co_return OpenedStore(std::make_unique<FakeSessionStore>(owner));
}

struct FakeAudioCapture::Wait {
    FakeAudioCapture *capture;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { capture->m_reader = handle; }
    void await_resume() const noexcept { }
};

FakeAudioCapture::~FakeAudioCapture()
{
    // A reader still waiting learns that the stream is over.
    finish();
}

QCoro::Task<std::optional<AudioFrame>> FakeAudioCapture::nextFrame()
{
    if (m_queue.empty() && !m_finished)
        co_await Wait { this };
    if (m_queue.empty())
        co_return std::nullopt;
    AudioFrame frame = std::move(m_queue.front());
    m_queue.pop_front();
    co_return frame;
}

void FakeAudioCapture::deliver(AudioFrame frame)
{
    m_queue.push_back(std::move(frame));
    if (m_reader)
        std::exchange(m_reader, nullptr).resume();
}

void FakeAudioCapture::finish()
{
    m_finished = true;
    if (m_reader)
        std::exchange(m_reader, nullptr).resume();
}

QCoro::Task<std::expected<void, QString>> FakeLiveSpeech::send(AudioFrame frame)
{
    if (failure)
        co_return std::unexpected(*failure);
    sent.push_back(std::move(frame));
    co_return {};
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::save(SessionRecord record)
{
    if (failure)
        co_return std::unexpected(*failure);
    saved.push_back(std::move(record));
    co_return {};
}

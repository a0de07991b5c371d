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
    made->backend = backend;
    auth = made.get();
    this->made.push_back(QStringLiteral("auth"));
    return made;
}

QCoro::Task<std::expected<OpenedStore, QString>> FakeServiceFactory::openStore(QString owner)
{
    storesOpened.push_back(owner);
    if (storeFailure)
        co_return std::unexpected(*storeFailure);
    auto &contents = stores[owner];
    if (!contents)
        contents = std::make_shared<FakeStoreContents>();
    auto store = std::make_unique<FakeSessionStore>(owner, contents);
    lastStore = store.get();
    co_return OpenedStore(std::move(store));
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

QCoro::Task<std::expected<QList<SessionRecord>, QString>> FakeSessionStore::list(QDateTime, int)
{
    if (contents->listFailure)
        co_return std::unexpected(*contents->listFailure);
    co_return contents->records;
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::deleteRecord(QUuid id)
{
    contents->deleted.push_back(id);
    if (contents->deleteFailure)
        co_return std::unexpected(*contents->deleteFailure);
    contents->records.removeIf([&](const SessionRecord &record) { return record.id == id; });
    co_return {};
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::saveProfile(CandidateProfile profile)
{
    if (contents->profileFailure)
        co_return std::unexpected(*contents->profileFailure);
    contents->profile = std::move(profile);
    co_return {};
}

QCoro::Task<std::expected<CandidateProfile, QString>> FakeSessionStore::loadProfile()
{
    if (contents->loadFailure)
        co_return std::unexpected(*contents->loadFailure);
    co_return contents->profile.value_or(CandidateProfile());
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::deleteProfile()
{
    if (contents->profileFailure)
        co_return std::unexpected(*contents->profileFailure);
    contents->profile.reset();
    co_return {};
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::deleteAll()
{
    ++contents->deletedAll;
    if (contents->deleteAllFailure)
        co_return std::unexpected(*contents->deleteAllFailure);
    contents->records.clear();
    contents->profile.reset();
    co_return {};
}

namespace {

QString signedOut()
{
    return QStringLiteral("Sign in first.");
}

} // namespace

QCoro::Task<std::expected<BackendReply, QString>>
FakeAuth::request(QString path, std::optional<QJsonObject> body, QByteArray method)
{
    if (!backend)
        co_return std::unexpected(signedOut());
    auto call = backend->request(std::move(path), std::move(body), std::move(method));
    co_return co_await std::move(call);
}

QCoro::Task<std::expected<void, QString>>
FakeAuth::streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                       std::shared_ptr<RequestCancellation> cancellation)
{
    if (!backend)
        co_return std::unexpected(signedOut());
    auto call = backend->streamAnswer(requestID, std::move(context), std::move(delta),
                                      std::move(cancellation));
    co_return co_await std::move(call);
}

QCoro::Task<std::expected<AnswerCheckResult, QString>>
FakeAuth::checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                      QJsonObject context, Preview preview,
                      std::shared_ptr<RequestCancellation> cancellation)
{
    if (!backend)
        co_return std::unexpected(signedOut());
    auto call = backend->checkAnswer(requestID, sessionID, candidateID, requested,
                                     std::move(context), std::move(preview),
                                     std::move(cancellation));
    co_return co_await std::move(call);
}

QCoro::Task<std::expected<void, QString>> FakeAuth::token()
{
    if (tokenFailure)
        co_return std::unexpected(*tokenFailure);
    co_return {};
}

QCoro::Task<> FakeAuth::logout()
{
    ++logouts;
    owner.reset();
    backend = nullptr;
    if (onAccountChange)
        onAccountChange(std::nullopt);
    co_return;
}

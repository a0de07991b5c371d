/*
 * A typical call here notes its argument or raises a counter, waits at a gate if one is set, and
 * then answers with a preset failure or with success. QCoro tasks run at once up to their first
 * real wait, so a test can see that a call arrived while its answer is still held. Failures are
 * read after the gate, so they can be set while a call waits. The factory copies its presets into
 * what it makes, so changing a preset later affects just the next one made. Audio frames pass
 * through a queue from deliver() to a single suspended reader, and backend calls are forwarded to
 * another AuthPort.
 */
#include "FakeServices.h"

#include "async/Clock.h"

namespace {

// The gate is taken by value, so the coroutine's own reference keeps it alive even if the test
// resets or replaces the field it came from. With a null gate the task finishes without
// suspending, and the caller goes straight on.
QCoro::Task<> pass(FakeGate gate)
{
    if (gate) {
        auto waiting = gate->wait();
        co_await waiting;
    }
}

// The answer of streamTicket() once its queue of prepared answers is empty, so a test that doesn't
// care about tickets need not set one.
LiveTicket goodTicket()
{
    LiveTicket ticket;
    ticket.ticket = QStringLiteral("ticket");
    ticket.sampleRate = 24000;
    ticket.format = QStringLiteral("pcm_s16le");
    ticket.channels = 1;
    return ticket;
}

} // namespace

std::unique_ptr<ScreenContextPort> FakeServiceFactory::makeScreenContext()
{
    auto made = std::make_unique<FakeScreenContext>();
    // The raw pointer stays right after the return, because moving a unique_ptr leaves the object
    // where it is. The local variable hides the member list of the same name, hence this-> below.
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
    // With a real service the shortcuts pointer is left as it was, so null if no fake was made
    // before. The order of making is recorded either way.
    if (realShortcuts) {
        this->made.push_back(QStringLiteral("shortcuts"));
        return realShortcuts();
    }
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
    made->realAccount = realAccount;
    auth = made.get();
    this->made.push_back(QStringLiteral("auth"));
    return made;
}

QCoro::Task<std::expected<OpenedStore, QString>> FakeServiceFactory::openStore(QString owner)
{
    // Recorded before any wait or failure, so held and failed openings count too, as do those
    // passed to realStore.
    storesOpened.push_back(owner);
    // A real store bypasses the gate, the preset failure and the stored contents, and the store
    // pointer doesn't change.
    if (realStore) {
        auto opening = realStore(owner);
        co_return co_await std::move(opening);
    }
    const FakeGate gate = storeGate;
    auto passing = pass(gate);
    co_await std::move(passing);
    if (storeFailure)
        co_return std::unexpected(*storeFailure);
    // Looking up a new owner inserts a null pointer, which is filled at once. A second opening for
    // the same owner finds the same contents, so records and profile outlast the store object,
    // while its saved and appended lists start empty.
    auto &contents = stores[owner];
    if (!contents)
        contents = std::make_shared<FakeStoreContents>();
    auto store = std::make_unique<FakeSessionStore>(owner, contents);
    this->store = store.get();
    co_return OpenedStore(std::move(store));
}

std::shared_ptr<LiveSpeechPort>
FakeServiceFactory::makeLiveSpeech(QUrl base, LiveSpeechPort::EventHandler event,
                                   LiveSpeechPort::FailureHandler failure)
{
    auto made
        = std::make_shared<FakeLiveSpeech>(std::move(base), std::move(event), std::move(failure));
    // One entry is used up per connection made, and an empty optional stands for success. With the
    // queue holding no failure and then a failure, the first connection succeeds, the second fails
    // and the third succeeds again.
    if (!connectFailures.empty()) {
        made->connectFailure = connectFailures.front();
        connectFailures.pop_front();
    }
    made->clock = liveClock;
    made->drainSeconds = liveDrainSeconds;
    // Shared with the list, so a test can still inspect a connection after the model has let go of
    // it.
    lives.push_back(made);
    return made;
}

QCoro::Task<std::expected<void, ServiceFailure>> FakeScreenContext::loadSources(bool)
{
    ++loads;
    const FakeGate gate = loadGate;
    auto passing = pass(gate);
    co_await std::move(passing);
    if (loadFailure)
        co_return std::unexpected(*loadFailure);
    co_return {};
}

QCoro::Task<std::expected<void, ServiceFailure>>
FakeScreenContext::prepareComputerAudio(bool request)
{
    // Going through loadSources() means that the same gate, failure and counter apply to both
    // calls.
    auto loading = loadSources(request);
    co_return co_await std::move(loading);
}

std::expected<SourceFilter, ServiceFailure> FakeScreenContext::computerAudioFilter() const
{
    if (filterFailure)
        return std::unexpected(*filterFailure);
    // The name is what start(), restartComputerAudio() and verifySetup() record, so a test can
    // tell which of the two filters was passed on.
    return SourceFilter { QStringLiteral("display"), {} };
}

std::expected<SourceFilter, ServiceFailure> FakeScreenContext::filter() const
{
    if (filterFailure)
        return std::unexpected(*filterFailure);
    return SourceFilter { QStringLiteral("chosen"), {} };
}

QCoro::Task<std::expected<void, ServiceFailure>> FakeScreenContext::capture()
{
    // Counts attempts, failed ones included. Success leaves snapshot and image alone; a test that
    // needs a held screenshot sets them itself.
    ++captures;
    if (captureFailure)
        co_return std::unexpected(*captureFailure);
    co_return {};
}

QCoro::Task<std::expected<std::optional<QString>, ServiceFailure>>
FakeAudioCapture::microphoneDevice()
{
    // Returned as a copy: QCoro moves from the value handed to co_return,
    // and the fake answers the same to every question.
    auto answer = microphoneDeviceAnswer;
    co_return answer;
}

QCoro::Task<bool> FakeAudioCapture::requestMicrophoneForSetup()
{
    co_return microphoneGranted;
}

QCoro::Task<std::expected<void, ServiceFailure>>
FakeAudioCapture::start(TrackSet sources, std::optional<SourceFilter> filter)
{
    starts.push_back({ sources, filter ? std::optional<QString>(filter->name) : std::nullopt });
    // The length after the push serves as this start's number. If start 1 is held and start 2
    // arrives, the length is 2 when start 1 resumes, so 1 gives up and 2 may go on. The count of
    // stops is compared in the same way.
    const std::size_t run = starts.size();
    const int stopsBefore = stops;
    const FakeGate gate = startGate;
    auto passing = pass(gate);
    co_await std::move(passing);
    // A stop or a newer start meanwhile overtakes this one.
    if (starts.size() != run || stops != stopsBefore)
        co_return std::unexpected(ServiceFailure::cancellation());
    if (startFailure)
        co_return std::unexpected(*startFailure);
    running = true;
    co_return {};
}

QCoro::Task<> FakeAudioCapture::stop()
{
    // Counted before the gate, so a start that is still held sees this stop even while the stop
    // itself waits.
    ++stops;
    running = false;
    const FakeGate gate = stopGate;
    auto passing = pass(gate);
    co_await std::move(passing);
}

QCoro::Task<std::expected<void, ServiceFailure>>
FakeAudioCapture::restartComputerAudio(SourceFilter filter)
{
    restarts.push_back(filter.name);
    if (restartResults.empty())
        co_return {};
    // Copied out first, because pop_front() destroys the element. Each result serves one restart,
    // and running stays as it was whatever the result.
    auto result = restartResults.front();
    restartResults.pop_front();
    co_return result;
}

QCoro::Task<std::expected<void, ServiceFailure>> FakeAudioCapture::restartMicrophone()
{
    ++microphoneRestarts;
    if (microphoneRestartResults.empty())
        co_return {};
    auto result = microphoneRestartResults.front();
    microphoneRestartResults.pop_front();
    co_return result;
}

QCoro::Task<std::expected<void, ServiceFailure>> FakeAudioCapture::verifySetup(SourceFilter filter)
{
    verified.push_back(filter.name);
    if (verifyFailure)
        co_return std::unexpected(*verifyFailure);
    co_return {};
}

bool FakeAudioCapture::openSoundSettings(Track track)
{
    // A refused call isn't recorded; the list holds just the tracks whose settings were opened.
    if (!soundSettingsAvailable)
        return false;
    soundSettingsOpened.push_back(track);
    return true;
}

std::expected<QUrl, ServiceFailure> FakeAuth::validBase() const
{
    if (baseFailure)
        return std::unexpected(*baseFailure);
    return QUrl(QStringLiteral("http://127.0.0.1:1"));
}

QCoro::Task<std::expected<void, ServiceFailure>> FakeAuth::registerSession(QUuid sessionID)
{
    // Recorded before the gate, so a registration that is held or fails still shows up here.
    registered.push_back(sessionID);
    const FakeGate gate = registerGate;
    auto passing = pass(gate);
    co_await std::move(passing);
    if (registerFailure)
        co_return std::unexpected(*registerFailure);
    co_return {};
}

QCoro::Task<std::expected<LiveTicket, ServiceFailure>> FakeAuth::streamTicket(QUuid sessionID)
{
    ticketRequests.push_back(sessionID);
    if (tickets.empty())
        co_return goodTicket();
    auto ticket = tickets.front();
    tickets.pop_front();
    co_return ticket;
}

// Suspends nextFrames() and leaves its handle in m_reader for deliver() or finish() to resume.
// There is room for one handle, so just one reader may wait at a time. It always suspends, since
// nextFrames() has already checked that there is nothing to take.
struct FakeAudioCapture::Wait {
    FakeAudioCapture *capture;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { capture->m_reader = handle; }
    void await_resume() const noexcept { }
};

// Runs in the destructor's body, while the queue and flags still exist for the resumed reader to
// use.
FakeAudioCapture::~FakeAudioCapture()
{
    // A reader still waiting learns that the stream is over.
    finish();
}

QCoro::Task<std::vector<AudioFrame>> FakeAudioCapture::nextFrames()
{
    // Frames left in the queue are still handed over after finish(); from then on each call
    // returns an empty vector without waiting.
    if (m_queue.empty() && !m_finished)
        co_await Wait { this };
    std::vector<AudioFrame> frames(std::make_move_iterator(m_queue.begin()),
                                   std::make_move_iterator(m_queue.end()));
    // Moving the frames out leaves emptied elements behind, which the next call would otherwise
    // return again.
    m_queue.clear();
    co_return frames;
}

void FakeAudioCapture::deliver(AudioFrame frame)
{
    m_queue.push_back(std::move(frame));
    // The handle is cleared before the resume, because the reader may ask for more frames inside
    // resume() and store a new handle. Clearing it afterwards would lose that one, and the reader
    // would never wake.
    if (m_reader)
        std::exchange(m_reader, nullptr).resume();
}

void FakeAudioCapture::deliver(std::vector<AudioFrame> frames)
{
    // The whole batch is queued before the reader wakes. Three frames given here arrive as one
    // vector of three, while three single deliveries to a reader that waits again each time arrive
    // as three vectors of one.
    for (AudioFrame &frame : frames)
        m_queue.push_back(std::move(frame));
    if (m_reader)
        std::exchange(m_reader, nullptr).resume();
}

void FakeAudioCapture::finish()
{
    // Set before the resume, so a reader that asks again at once gets an empty vector instead of
    // suspending for good.
    m_finished = true;
    if (m_reader)
        std::exchange(m_reader, nullptr).resume();
}

QCoro::Task<std::expected<void, ServiceFailure>> FakeLiveSpeech::connect(QString ticket, QUuid,
                                                                         TrackSet)
{
    tickets.push_back(ticket);
    // The factory doesn't preset this gate, so a test sets it on the connection after it is made
    // and before it connects.
    const FakeGate gate = connectGate;
    auto passing = pass(gate);
    co_await std::move(passing);
    if (connectFailure)
        co_return std::unexpected(*connectFailure);
    co_return {};
}

QCoro::Task<> FakeLiveSpeech::pause()
{
    ++pauses;
    co_return;
}

QCoro::Task<std::expected<void, ServiceFailure>> FakeLiveSpeech::resume()
{
    ++resumes;
    if (resumeFailure)
        co_return std::unexpected(*resumeFailure);
    co_return {};
}

QCoro::Task<> FakeLiveSpeech::stop()
{
    ++stops;
    // Draining takes time just when both a clock and a positive duration are set; otherwise the
    // events below follow at once.
    if (clock && drainSeconds > 0) {
        auto draining = clock->sleep(drainSeconds);
        co_await std::move(draining);
    }
    // Taking the list out first means that each event is told once: a second stop repeats none,
    // and a handler may add to the list without disturbing this loop.
    for (const SpeechEvent &received : std::exchange(eventsOnStop, {})) {
        if (event)
            event(received);
    }
}

QCoro::Task<std::expected<void, QString>> FakeLiveSpeech::send(std::vector<AudioFrame> frames)
{
    ++sends;
    // A failed send counts in sends, but none of its frames reach sent.
    if (failure)
        co_return std::unexpected(*failure);
    for (AudioFrame &frame : frames)
        sent.push_back(std::move(frame));
    co_return {};
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::save(SessionRecord record)
{
    ++saveAttempts;
    if (failure)
        co_return std::unexpected(*failure);
    // Kept on this store object alone; list() reads the owner's contents, so a saved record
    // doesn't appear there by itself.
    saved.push_back(std::move(record));
    co_return {};
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::appendSegment(SessionRecord record,
                                                                          TranscriptSegment segment)
{
    if (appendFailure)
        co_return std::unexpected(*appendFailure);
    appended.emplace_back(std::move(record), std::move(segment));
    co_return {};
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::appendDetails(SessionRecord record)
{
    if (appendFailure)
        co_return std::unexpected(*appendFailure);
    details.push_back(std::move(record));
    co_return {};
}

QCoro::Task<std::expected<StoredRecords, QString>> FakeSessionStore::list(QDateTime, int)
{
    // The date and retention days are ignored, so records come back whatever their age.
    if (contents->listFailure)
        co_return std::unexpected(*contents->listFailure);
    co_return StoredRecords { contents->records, contents->unread };
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::deleteRecord(QUuid id)
{
    // Noted before the failure check, so the list shows attempts. A failure leaves the records as
    // they were, and an unknown id still succeeds.
    contents->deleted.push_back(id);
    if (contents->deleteFailure)
        co_return std::unexpected(*contents->deleteFailure);
    contents->records.removeIf([&](const SessionRecord &record) { return record.id == id; });
    co_return {};
}

QCoro::Task<std::expected<void, QString>> FakeSessionStore::saveProfile(CandidateProfile profile)
{
    // The same failure also applies to deleteProfile(), while loadProfile() has its own.
    if (contents->profileFailure)
        co_return std::unexpected(*contents->profileFailure);
    contents->profile = std::move(profile);
    co_return {};
}

QCoro::Task<std::expected<CandidateProfile, QString>> FakeSessionStore::loadProfile()
{
    if (contents->loadFailure)
        co_return std::unexpected(*contents->loadFailure);
    // An owner without a profile gets a default one, not an error.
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
    // Counts attempts; on failure both the records and the profile stay.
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
    // Taken before the wait: the model may end, and this fake with it, while
    // the request is held.
    AuthPort *const client = backend;
    const FakeGate gate = requestGate;
    auto passing = pass(gate);
    co_await std::move(passing);
    // Judged by the client taken before the wait, so a logout while the request is held doesn't
    // turn it into a signed-out error. From the wait on, just locals and parameters are used,
    // never this object.
    if (!client)
        co_return std::unexpected(signedOut());
    auto call = client->request(std::move(path), std::move(body), std::move(method));
    co_return co_await std::move(call);
}

QCoro::Task<std::expected<void, QString>>
FakeAuth::streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                       std::shared_ptr<CancellationToken> cancellation)
{
    // No gate here or in checkAnswer(): requestGate holds request() alone.
    if (!backend)
        co_return std::unexpected(signedOut());
    auto call = backend->streamAnswer(requestID, std::move(context), std::move(delta),
                                      std::move(cancellation));
    co_return co_await std::move(call);
}

QCoro::Task<std::expected<AnswerCheckResult, QString>>
FakeAuth::checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                      QJsonObject context, Preview preview,
                      std::shared_ptr<CancellationToken> cancellation)
{
    if (!backend)
        co_return std::unexpected(signedOut());
    auto call
        = backend->checkAnswer(requestID, sessionID, candidateID, requested, std::move(context),
                               std::move(preview), std::move(cancellation));
    co_return co_await std::move(call);
}

QCoro::Task<std::expected<void, QString>> FakeAuth::token()
{
    // Depends on tokenFailure alone, not on whether a backend or owner is set.
    if (tokenFailure)
        co_return std::unexpected(*tokenFailure);
    co_return {};
}

QCoro::Task<> FakeAuth::credentialsLoaded()
{
    const FakeGate gate = credentialsGate;
    auto passing = pass(gate);
    co_await std::move(passing);
}

QCoro::Task<> FakeAuth::logout()
{
    ++logouts;
    // Owner and backend are cleared before the callback, so a handler that asks for the account
    // owner already finds none.
    owner.reset();
    backend = nullptr;
    if (onAccountChange)
        onAccountChange(std::nullopt);
    co_return;
}

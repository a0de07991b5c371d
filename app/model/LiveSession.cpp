#include "LiveSession.h"

#include "AppModel.h"

#include "async/Clock.h"

#include <QDateTime>

#include <algorithm>

// The life of one session: start, the listen control, pause, resume, stop
// with its finalisation, the one path that drives the state machine, and the
// saving of the running record.

namespace {

// The state machine's errors carry no text of their own.
QString describe(DomainError error)
{
    return QStringLiteral("The operation could not be completed (%1).").arg(toString(error));
}

} // namespace

LiveSession::LiveSession(AppModel &model, Clock &clock, AppServiceFactory &services)
    : m_model(model), m_clock(clock), m_services(services), m_captureOrigin(clock.uptime()),
      m_lifetime(*this)
{
}

LiveSession::~LiveSession()
{
    m_lifetime.end();
}

void LiveSession::start(bool computerAudio)
{
    if (isActive(m_model.phase()) || m_model.account().changingAccount())
        return;
    m_computerAudio = computerAudio;
    if (m_model.mode() == QStringLiteral("practice")) {
        m_model.practice();
        return;
    }
    if (!m_model.ensureAudioReady())
        return;
    if (m_model.mode() != QStringLiteral("capture-check") && !m_model.auth().hasRealAccount()) {
        m_model.setError(m_model.t(
            QStringLiteral("Sign in with a configured real account for live transcription. "
                           "Source check works locally."),
            QStringLiteral("سجّل الدخول بحساب حقيقي مهيأ للتفريغ المباشر. يعمل فحص المصدر "
                           "محليًا.")));
        return;
    }
    auto filter = sessionFilter(computerAudio);
    std::optional<QString> failure;
    if (!filter) {
        failure = filter.error().description();
    } else if (const auto moved = transition(SessionEvent::start, m_model.acknowledged()); !moved) {
        failure = describe(moved.error());
    }
    if (failure) {
        m_model.setError(
            m_model.acknowledged()
                ? *failure
                : m_model.t(
                    QStringLiteral("Acknowledge permission expectations and select a source "
                                   "before starting."),
                    QStringLiteral("أقرّ بمتطلبات الإذن واختر مصدرًا قبل البدء.")));
        return;
    }
    const std::uint64_t operation = m_machine.generation();

    const QString title = m_model.profile().role.isEmpty()
        ? m_model.t(QStringLiteral("Interview source check"), QStringLiteral("فحص مصادر المقابلة"))
        : m_model.profile().role;
    SessionRecord record(title, m_model.mode(), QDateTime::currentDateTimeUtc());
    record.interrupted = true;
    m_model.setCurrent(std::move(record));
    // Autosaves need the store: a failed opening is tried again now.
    m_model.account().reopenStore();
    m_autosavedMark = 0;
    persistCurrent();

    m_model.setFrames({});
    m_droppedSeen = m_model.capture().droppedBuffers();
    m_model.setMeters({});
    m_model.setElapsed(0);
    m_model.setAnswer(QString());
    m_model.setOverlayConversation({});
    m_model.setAnswerQuestion(QString());
    runStart(operation, std::move(*filter), computerAudio);
}

void LiveSession::toggleListening()
{
    m_model.setOverlayDetails(QString());
    m_model.insertTutorialInteraction(QStringLiteral("sources"));
    if (m_model.tutorialVisible()) {
        if (m_model.overlay())
            m_model.overlay()->show(false);
        return;
    }
    if (m_model.preparingListening()) {
        if (m_listeningSetup)
            *m_listeningSetup = true;
        m_model.setPreparingListening(false);
        return;
    }
    if (m_model.phase() == SessionPhase::paused) {
        m_model.resume();
        return;
    }
    if (acceptsAudio(m_model.phase()) || m_model.phase() == SessionPhase::starting) {
        m_model.pause();
        return;
    }
    if (isActive(m_model.phase()))
        return;
    if (!m_model.auth().hasRealAccount()) {
        m_model.setError(m_model.t(QStringLiteral("Sign in once in Account before listening."),
                                   QStringLiteral("سجّل الدخول مرة واحدة في الحساب قبل الاستماع.")));
        m_model.openWorkspace(QStringLiteral("account"));
        return;
    }
    if (!m_model.ensureAudioReady())
        return;
    m_model.setPreparingListening(true);
    m_model.setListeningMessage(QString());
    m_model.setError(std::nullopt);
    // The previous preparation is released, not cancelled.
    m_listeningSetup = std::make_shared<bool>(false);
    prepareListening(m_listeningSetup);
}

QCoro::Task<> LiveSession::prepareListening(std::shared_ptr<bool> cancelled)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    auto preparing = m_model.screen().prepareComputerAudio(true);
    const auto prepared = co_await std::move(preparing);
    if (!guard.alive() || *cancelled)
        co_return;
    if (!prepared) {
        m_model.setPreparingListening(false);
        m_model.setError(prepared.error().description());
        m_model.setListeningMessage(prepared.error().description());
        if (m_model.overlay())
            m_model.overlay()->show(false);
        co_return;
    }
    if (!m_model.preparingListening())
        co_return;
    m_model.setMode(QStringLiteral("live"));
    m_model.setMicrophone(true);
    m_model.setSystemAudio(true);
    m_model.setAcknowledged(true);
    m_model.setAutomaticHelp(true);
    m_model.setPreparingListening(false);
    start(true);
}

void LiveSession::pause()
{
    m_model.cancelPendingAnswer();
    m_model.setListeningMessage(QString());
    if (!(m_model.phase() == SessionPhase::starting || acceptsAudio(m_model.phase())))
        return;
    m_model.capture().stopDelivery();
    (void)transition(SessionEvent::pause);
    // Ending automatic help may have left its own message.
    m_model.setListeningMessage(QString());
    stopTicker();
    m_model.setMeters({});
    auto done = std::make_shared<Gate>(Gate::Resumption::immediate);
    shutDownCapture(std::exchange(m_captureShutdown, done), m_live, done);
    persistCurrent();
}

QCoro::Task<> LiveSession::shutDownCapture(std::shared_ptr<Gate> previous,
                                           std::shared_ptr<LiveSpeechPort> live,
                                           std::shared_ptr<Gate> done)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    // One shutdown after the other, so a resume that waits for the last one
    // finds capture fully stopped.
    if (previous) {
        auto waiting = previous->wait();
        co_await waiting;
    }
    if (!!guard.alive()) {
        auto stopping = m_model.capture().stop();
        co_await std::move(stopping);
    }
    if (live) {
        auto pausing = live->pause();
        co_await std::move(pausing);
    }
    done->open();
}

void LiveSession::stopStaleCapture()
{
    // Capture that a start or resume opened after it had gone stale: nobody
    // else will stop it.
    auto done = std::make_shared<Gate>(Gate::Resumption::immediate);
    shutDownCapture(std::exchange(m_captureShutdown, done), nullptr, done);
}

void LiveSession::resume()
{
    if (m_model.phase() != SessionPhase::paused || !m_model.ensureAudioReady())
        return;
    auto filter = sessionFilter(m_computerAudio);
    if (!filter) {
        m_model.setError(filter.error().description());
        return;
    }
    m_model.setError(std::nullopt);
    m_model.setListeningMessage(QString());
    if (const auto moved = transition(SessionEvent::resume); !moved) {
        m_model.setError(describe(moved.error()));
        return;
    }
    runResume(m_machine.generation(), std::move(*filter));
}

QCoro::Task<> LiveSession::runResume(std::uint64_t operation, std::optional<SourceFilter> filter)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    if (const auto shutdown = m_captureShutdown) {
        auto waiting = shutdown->wait();
        co_await waiting;
        if (!guard.alive())
            co_return;
    }
    if (!stillCurrent(operation))
        co_return;

    std::expected<void, ServiceFailure> connected;
    if (const auto live = m_live) {
        auto resuming = live->resume();
        const auto resumed = co_await std::move(resuming);
        if (!guard.alive())
            co_return;
        if (!resumed) {
            // Retire the connection first, so its late callbacks do nothing.
            m_liveGeneration = QUuid::createUuid();
            if (m_live == live)
                m_live.reset();
            auto stopping = live->stop();
            co_await std::move(stopping);
            if (!guard.alive() || !stillCurrent(operation))
                co_return;
            if (!m_model.current()) {
                connected = std::unexpected(resumed.error());
            } else {
                auto connecting = connectSpeech(m_model.current()->id, operation);
                connected = co_await std::move(connecting);
            }
        }
    } else if (m_model.mode() == QStringLiteral("live") && m_model.current()) {
        auto connecting = connectSpeech(m_model.current()->id, operation);
        connected = co_await std::move(connecting);
    }
    if (!guard.alive())
        co_return;

    if (connected) {
        auto starting = startCapture(operation, std::move(filter));
        connected = co_await std::move(starting);
        if (!guard.alive() || connected)
            co_return;
    }
    auto failing = failCurrent(operation, connected.error());
    co_await std::move(failing);
}

QCoro::Task<bool> LiveSession::failCurrent(std::uint64_t operation, ServiceFailure failure)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    if (failure.cancelled || !stillCurrent(operation))
        co_return false;
    // A failed start or resume leaves no connection open behind it, and the
    // session fails only once that connection has closed.
    if (const auto live = std::exchange(m_live, nullptr)) {
        m_liveGeneration = QUuid::createUuid();
        auto stopping = live->stop();
        co_await std::move(stopping);
        if (!guard.alive() || !stillCurrent(operation))
            co_return false;
    }
    (void)transition(SessionEvent::fail);
    m_model.setError(failure.description());
    co_return true;
}

void LiveSession::stop()
{
    m_model.cancelPendingAnswer();
    m_model.setListeningMessage(QString());
    if (!isActive(m_model.phase()) || m_model.phase() == SessionPhase::stopping
        || m_model.phase() == SessionPhase::finalizing)
        return;
    m_model.capture().stopDelivery();
    (void)transition(SessionEvent::stop);
    m_model.setListeningMessage(QString());
    stopTicker();
    m_model.setMeters({});
    m_model.cancelAnswer();
    m_model.screen().clear();
    finalize();
}

QCoro::Task<> LiveSession::finalize()
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    const auto shutdown = m_captureShutdown;
    auto stopping = m_model.capture().stop();
    co_await std::move(stopping);
    if (!guard.alive())
        co_return;
    (void)transition(SessionEvent::inputsClosed);
    // Transcript events that arrive while the connection drains are still
    // merged and saved: its identity stays current.
    if (const auto live = m_live) {
        auto draining = live->stop();
        co_await std::move(draining);
        if (!guard.alive())
            co_return;
    }
    m_live.reset();

    // Which notice the end of the session gives when it has speech.
    enum class Kept { saved, failed, pending, accountChanged, unsaved };
    Kept kept = Kept::failed;
    if (m_model.current()) {
        SessionRecord record = *m_model.current();
        record.duration = m_model.elapsed();
        record.interrupted = false;
        m_model.setCurrent(record);
        // The record goes only into the store of the account it was made
        // under; an account change meanwhile deletes that account's data.
        const QString owner = m_sessionOwner;
        const bool accountChanged
            = m_model.account().changingAccount() || owner != m_model.account().storeOwner();
        // A store that failed to open is tried again now.
        if (!accountChanged && !m_model.account().store())
            m_model.account().reopenStore();
        const std::shared_ptr<SessionStorePort> store = m_model.account().store();
        if (!accountChanged && store && m_model.account().openOwner() == owner) {
            auto saving = store->save(record);
            const auto result = co_await std::move(saving);
            if (!guard.alive())
                co_return;
            settleSave(record.id, result, true);
            if (result)
                kept = Kept::saved;
            else
                keepPending(owner, record, result.error());
        } else {
            // Saved when a store of its account opens; an account change
            // drops it.
            keepPending(owner, record, std::nullopt);
            kept = accountChanged             ? Kept::accountChanged
                : m_model.account().opening() ? Kept::pending
                                              : Kept::unsaved;
        }
        keepInLibrary(record);
    }
    (void)transition(SessionEvent::finalized);

    const bool spoken = m_model.current() && !m_model.current()->transcript.finals().isEmpty();
    if (!spoken) {
        m_model.setNotice(m_model.t(
            QStringLiteral("No speech transcribed. Your session contains no retained audio."),
            QStringLiteral("لم يتم تفريغ كلام. لا تحتوي الجلسة على صوت محفوظ.")));
        co_return;
    }
    switch (kept) {
    case Kept::saved:
        m_model.setNotice(
            m_model.t(QStringLiteral("Transcript saved. You can generate notes from the library."),
                      QStringLiteral("تم حفظ التفريغ. يمكنك إنشاء الملاحظات من المكتبة.")));
        break;
    case Kept::pending:
        m_model.setNotice(m_model.t(
            QStringLiteral("Local storage is not open yet. The transcript will be saved when "
                           "it opens."),
            QStringLiteral("التخزين المحلي غير مفتوح بعد. سيُحفظ التفريغ عند فتحه.")));
        break;
    case Kept::accountChanged:
        m_model.setNotice(accountChangedNotice());
        break;
    case Kept::unsaved:
        m_model.setNotice(unsavedNotice());
        break;
    case Kept::failed:
        if (m_model.current() && m_model.unsavedRecords().contains(m_model.current()->id))
            m_model.setNotice(notSavedYetNotice());
        break;
    }
}

QString LiveSession::notSavedYetNotice() const
{
    return m_model.t(QStringLiteral("The transcript is not saved yet. It stays in the library and "
                                    "is saved as soon as the store can be written again."),
                     QStringLiteral("لم يُحفظ التفريغ بعد. يبقى في المكتبة ويُحفظ حالما يمكن "
                                    "الكتابة في التخزين مجددًا."));
}

QString LiveSession::accountChangedNotice() const
{
    return m_model.t(
        QStringLiteral("The account changed before the transcript was saved, so it was not saved."),
        QStringLiteral("تغيّر الحساب قبل حفظ التفريغ، لذلك لم يُحفظ."));
}

QString LiveSession::unsavedNotice() const
{
    return m_model.t(
        QStringLiteral("Local storage could not be opened, so the transcript was not saved."),
        QStringLiteral("تعذّر فتح التخزين المحلي، لذلك لم يُحفظ التفريغ."));
}

std::expected<SessionPhase, DomainError> LiveSession::transition(SessionEvent event, bool consent)
{
    if (event == SessionEvent::start)
        m_model.assistance().sessionStarted(m_clock.uptime());
    if (event == SessionEvent::pause || event == SessionEvent::stop
        || event == SessionEvent::fail) {
        endRecovery();
        m_model.cancelAutomaticHelp();
    }
    const auto moved = m_machine.send(event, m_clock.uptime(), m_model.sourceSet(), consent);
    if (!moved)
        return moved;
    m_model.setPhase(*moved);
    m_model.setElapsed(m_machine.duration(m_clock.uptime()));
    if (m_model.updateMenu)
        m_model.updateMenu();
    return moved;
}

void LiveSession::persistCurrent()
{
    retryPendingSaves();
    if (!m_model.current() || !m_model.account().store()
        || m_model.account().openOwner() != m_sessionOwner)
        return;
    SessionRecord copy = *m_model.current();
    copy.duration = m_model.elapsed();
    // While the session listens, the journal already holds every final, so
    // the rest of the record goes there too: keeping it costs as much in the
    // second hour as in the first. Only a whole record makes up for writes
    // that failed; the start, pauses and the stop save it whole.
    if (acceptsAudio(m_model.phase()) && !m_unsaved)
        keepDetails(std::move(copy));
    else
        save(std::move(copy));
}

void LiveSession::appendToCurrent(const TranscriptSegment &segment)
{
    retryPendingSaves();
    if (!m_model.current() || !m_model.account().store()
        || m_model.account().openOwner() != m_sessionOwner)
        return;
    SessionRecord copy = *m_model.current();
    copy.duration = m_model.elapsed();
    appendSegment(std::move(copy), segment);
}

QCoro::Task<> LiveSession::save(SessionRecord record)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    const QUuid id = record.id;
    // The store takes the copy before this first wait, so saves and appends
    // reach it in the order they were asked for.
    auto saving = m_model.account().store()->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (guard.alive())
        settleSave(id, saved, true);
}

QCoro::Task<> LiveSession::keepDetails(SessionRecord record)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    const QUuid id = record.id;
    auto keeping = m_model.account().store()->appendDetails(std::move(record));
    const auto kept = co_await std::move(keeping);
    if (guard.alive())
        settleSave(id, kept, false);
}

QCoro::Task<> LiveSession::appendSegment(SessionRecord record, TranscriptSegment segment)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    const QUuid id = record.id;
    auto appending
        = m_model.account().store()->appendSegment(std::move(record), std::move(segment));
    const auto appended = co_await std::move(appending);
    if (guard.alive())
        settleSave(id, appended, false);
}

void LiveSession::settleSave(QUuid id, const std::expected<void, QString> &result, bool whole)
{
    const bool running = m_model.current() && m_model.current()->id == id;
    if (result) {
        // Only a whole record makes up for what earlier writes lost.
        if (running && whole && std::exchange(m_unsaved, false)) {
            publishUnsaved();
            clearSaveFailure();
        }
        return;
    }
    if (!running) {
        m_model.setError(result.error());
        return;
    }
    // The library shows the record at once; the next full save retries it.
    m_runningFailure = result.error();
    keepInLibrary(*m_model.current());
    if (!std::exchange(m_unsaved, true))
        reportSaveFailure(result.error());
    publishUnsaved();
}

void LiveSession::reportSaveFailure(const QString &failure)
{
    m_shownSaveFailure = failure;
    m_model.setError(failure);
}

void LiveSession::clearSaveFailure()
{
    // A text that still holds for another record stays on screen.
    const bool stillFailing = m_unsaved
        || std::any_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                       [](const PendingRecord &kept) { return kept.failure.has_value(); });
    if (stillFailing)
        return;
    if (m_model.error() == m_shownSaveFailure)
        m_model.setError(std::nullopt);
    if (m_model.notice() == notSavedYetNotice()
        || (m_model.notice() == unsavedNotice() && m_pendingRecords.empty()))
        m_model.setNotice(std::nullopt);
}

void LiveSession::keepInLibrary(const SessionRecord &record)
{
    QList<SessionRecord> records = m_model.records();
    records.removeIf([&](const SessionRecord &other) { return other.id == record.id; });
    records.prepend(record);
    m_model.setRecords(std::move(records));
}

void LiveSession::savePendingRecords(const QString &owner)
{
    if (m_model.account().store() && m_model.account().openOwner() == owner)
        retryPendingSaves();
}

void LiveSession::abandonPendingRecords(const QString &owner)
{
    if (std::any_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                    [&](const PendingRecord &kept) { return kept.owner == owner; }))
        m_model.setNotice(unsavedNotice());
}

void LiveSession::keepPendingRecordsOf(const QString &owner)
{
    // The switch clears the lines of the previous account; the loss of what
    // was kept for it is told after that.
    if (m_pendingRecords.removeIf([&](const PendingRecord &kept) { return kept.owner != owner; }))
        m_model.setNotice(accountChangedNotice());
    publishUnsaved();
}

void LiveSession::keepPending(const QString &owner, const SessionRecord &record,
                              std::optional<QString> failure)
{
    const bool failed = failure.has_value();
    PendingRecord kept { owner, record, ++m_pendingVersion, false, std::move(failure) };
    const auto found
        = std::find_if(m_pendingRecords.begin(), m_pendingRecords.end(),
                       [&](const PendingRecord &other) { return other.record.id == record.id; });
    if (found != m_pendingRecords.end()) {
        kept.saving = found->saving;
        *found = std::move(kept);
    } else {
        m_pendingRecords.append(std::move(kept));
    }
    publishUnsaved();
    if (failed)
        retryLater();
}

void LiveSession::pendingRecordEdited(const SessionRecord &record)
{
    const auto found
        = std::find_if(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                       [&](const PendingRecord &kept) { return kept.record.id == record.id; });
    if (found != m_pendingRecords.cend())
        keepPending(found->owner, record, found->failure);
}

void LiveSession::pendingRecordDeleted(QUuid id)
{
    m_pendingRecords.removeIf([&](const PendingRecord &kept) { return kept.record.id == id; });
    if (m_model.current() && m_model.current()->id == id)
        m_unsaved = false;
    publishUnsaved();
}

void LiveSession::retryPendingSaves()
{
    const std::shared_ptr<SessionStorePort> store = m_model.account().store();
    if (!store)
        return;
    for (PendingRecord &kept : takeDuePending(m_model.account().openOwner()))
        savePending(kept.record.id, kept.version, std::move(kept.record), store);
}

QList<LiveSession::PendingRecord> LiveSession::takeDuePending(const QString &owner)
{
    // Collected first: a save may end before its call returns.
    QList<PendingRecord> due;
    for (PendingRecord &kept : m_pendingRecords) {
        if (kept.owner != owner || kept.saving)
            continue;
        kept.saving = true;
        due.append(kept);
    }
    return due;
}

QCoro::Task<> LiveSession::savePending(QUuid id, std::uint64_t version, SessionRecord record,
                                       std::shared_ptr<SessionStorePort> store)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    auto saving = store->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (!guard.alive())
        co_return;
    const auto found
        = std::find_if(m_pendingRecords.begin(), m_pendingRecords.end(),
                       [&](const PendingRecord &kept) { return kept.record.id == id; });
    if (found == m_pendingRecords.end())
        co_return;
    found->saving = false;
    if (saved) {
        // A newer value kept meanwhile still waits for its own save.
        if (found->version == version) {
            m_pendingRecords.erase(found);
            if (m_model.current() && m_model.current()->id == id)
                m_unsaved = false;
            publishUnsaved();
            clearSaveFailure();
            co_return;
        }
    } else {
        // The user hears of a record's failed save once.
        if (!std::exchange(found->failure, saved.error()))
            reportSaveFailure(saved.error());
        retryLater();
    }
    publishUnsaved();
}

QCoro::Task<> LiveSession::retryLater()
{
    if (m_retrying)
        co_return;
    m_retrying = true;
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    Clock &clock = m_clock;
    double wait = firstRetrySeconds;
    for (;;) {
        auto sleeping = clock.sleep(wait);
        co_await std::move(sleeping);
        if (!guard.alive())
            co_return;
        if (std::none_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                         [](const PendingRecord &kept) { return kept.failure.has_value(); })) {
            m_retrying = false;
            co_return;
        }
        retryPendingSaves();
        wait = std::min(wait * 2, longestRetrySeconds);
    }
}

QCoro::Task<> LiveSession::saveBeforeQuit()
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    const std::shared_ptr<SessionStorePort> store = m_model.account().store();
    if (!store)
        co_return;
    QList<PendingRecord> due = takeDuePending(m_model.account().openOwner());
    for (PendingRecord &kept : due) {
        auto saving = savePending(kept.record.id, kept.version, std::move(kept.record), store);
        co_await std::move(saving);
        if (!guard.alive())
            co_return;
    }
}

std::optional<QString> LiveSession::quitLoss() const
{
    qsizetype lost = m_pendingRecords.size();
    std::optional<QString> failure;
    for (const PendingRecord &kept : m_pendingRecords) {
        if (kept.failure)
            failure = kept.failure;
    }
    const bool runningLost = m_unsaved && m_model.current()
        && std::none_of(m_pendingRecords.cbegin(), m_pendingRecords.cend(),
                        [&](const PendingRecord &kept) {
                            return kept.record.id == m_model.current()->id;
                        });
    if (runningLost) {
        ++lost;
        failure = failure.value_or(m_runningFailure);
    }
    if (lost == 0)
        return std::nullopt;
    QString text = lost == 1
        ? m_model.t(QStringLiteral("A session could not be saved and will be lost when Tesrano "
                                   "quits."),
                    QStringLiteral("تعذّر حفظ جلسة وستُفقد عند إنهاء Tesrano."))
        : m_model
              .t(QStringLiteral("%1 sessions could not be saved and will be lost when Tesrano "
                                "quits."),
                 QStringLiteral("تعذّر حفظ %1 من الجلسات وستُفقد عند إنهاء Tesrano."))
              .arg(m_model.isRightToLeft() ? QChar(0x2066) + QString::number(lost) + QChar(0x2069)
                                           : QString::number(lost));
    if (failure && !failure->isEmpty())
        text += u' ' + *failure;
    return text;
}

void LiveSession::publishUnsaved()
{
    QSet<QUuid> unsaved;
    for (const PendingRecord &kept : std::as_const(m_pendingRecords))
        unsaved.insert(kept.record.id);
    if (m_unsaved && m_model.current())
        unsaved.insert(m_model.current()->id);
    if (unsaved == m_model.unsavedRecords())
        return;
    m_model.setUnsavedRecords(std::move(unsaved));
    if (m_model.updateMenu)
        m_model.updateMenu();
}

void LiveSession::recordBecameCurrent()
{
    m_sessionOwner = m_model.account().storeOwner();
    m_unsaved = false;
    publishUnsaved();
}

bool LiveSession::stillCurrent(std::uint64_t operation) const
{
    return m_model.phase() == SessionPhase::starting && m_machine.generation() == operation;
}

std::expected<std::optional<SourceFilter>, ServiceFailure>
LiveSession::sessionFilter(bool computerAudio) const
{
    if (!m_model.systemAudio())
        return std::optional<SourceFilter>();
    auto filter
        = computerAudio ? m_model.screen().computerAudioFilter() : m_model.screen().filter();
    if (!filter)
        return std::unexpected(filter.error());
    return std::optional<SourceFilter>(std::move(*filter));
}

/*
 * Public controls check the phase, send an event to the state machine through transition(), and
 * leave the slow work to coroutines. Each start or resume carries the machine's generation, and
 * the coroutine compares it after its waits so that an outdated one stops acting on the session.
 * Pauses queue their capture shutdowns behind gates, and a resume waits for the latest gate before
 * opening capture again. Transcripts are written during the session and once more at its end, with
 * failed writes settled in one place.
 */
#include "AppModel.h"

#include "async/Clock.h"

#include <QDateTime>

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

void AppModel::start(bool computerAudio)
{
    if (isActive(m_phase) || m_account.changingAccount())
        return;
    m_computerAudio = computerAudio;
    // Practice leaves before the audio and account checks, so it needs neither.
    if (m_mode == QStringLiteral("practice")) {
        practice();
        return;
    }
    if (!ensureAudioReady())
        return;
    if (m_mode != QStringLiteral("capture-check") && !m_auth->hasRealAccount()) {
        setError(t(QStringLiteral("Sign in with a configured real account for live transcription. "
                                  "Source check works locally."),
                   QStringLiteral("سجّل الدخول بحساب حقيقي مهيأ للتفريغ المباشر. يعمل فحص المصدر "
                                  "محليًا.")));
        return;
    }
    auto filter = sessionFilter(computerAudio);
    std::optional<QString> failure;
    // The start event is sent only once a filter is available, so a missing source does not move
    // the state machine.
    if (!filter) {
        failure = filter.error().description();
    } else if (const auto moved = transition(SessionEvent::start, m_acknowledged); !moved) {
        failure = describe(moved.error());
    }
    if (failure) {
        // Without acknowledgement, the specific reason gives way to the message that asks for both
        // the acknowledgement and a source.
        setError(m_acknowledged
                     ? *failure
                     : t(QStringLiteral("Acknowledge permission expectations and select a source "
                                        "before starting."),
                         QStringLiteral("أقرّ بمتطلبات الإذن واختر مصدرًا قبل البدء.")));
        return;
    }
    // Read after the accepted start event, so it identifies this very start when stillCurrent() is
    // asked later.
    const std::uint64_t operation = m_machine.generation();

    const QString title = m_profile.role.isEmpty()
        ? t(QStringLiteral("Interview source check"), QStringLiteral("فحص مصادر المقابلة"))
        : m_profile.role;
    SessionRecord record(title, m_mode, QDateTime::currentDateTimeUtc());
    // The record counts as interrupted from the beginning, and only finalize() clears the mark. A
    // session that never gets that far therefore leaves a stored copy that says so.
    record.interrupted = true;
    setCurrent(std::move(record));
    // Autosaves need the store: a failed opening is tried again now.
    m_account.reopenStore();
    m_autosavedMark = 0;
    persistCurrent();

    setFrames({});
    // Takes the capture's present total as the starting point, so buffers dropped before this
    // session are not counted as new.
    m_droppedSeen = m_capture->droppedBuffers();
    setMeters({});
    setElapsed(0);
    setAnswer(QString());
    setOverlayConversation({});
    setAnswerQuestion(QString());
    runStart(operation, std::move(*filter), computerAudio);
}

// One button serves several states, and the order of the checks decides its meaning: a visible
// tutorial takes the press first, then a running preparation is cancelled, then a paused session
// resumes, then a starting or listening one pauses. Only an idle model goes on to prepare a new
// session.
void AppModel::toggleListening()
{
    setOverlayDetails(QString());
    insertTutorialInteraction(QStringLiteral("sources"));
    if (m_tutorialVisible) {
        if (m_overlay)
            m_overlay->show(false);
        return;
    }
    if (m_preparingListening) {
        if (m_listeningSetup)
            *m_listeningSetup = true;
        setPreparingListening(false);
        return;
    }
    if (m_phase == SessionPhase::paused) {
        resume();
        return;
    }
    if (acceptsAudio(m_phase) || m_phase == SessionPhase::starting) {
        pause();
        return;
    }
    // Catches active phases not handled above, such as a session that is still closing, where a
    // press must not begin another one.
    if (isActive(m_phase))
        return;
    if (!m_auth->hasRealAccount()) {
        setError(t(QStringLiteral("Sign in once in Account before listening."),
                   QStringLiteral("سجّل الدخول مرة واحدة في الحساب قبل الاستماع.")));
        openWorkspace(QStringLiteral("account"));
        return;
    }
    if (!ensureAudioReady())
        return;
    setPreparingListening(true);
    setListeningMessage(QString());
    setError(std::nullopt);
    // The previous preparation is released, not cancelled.
    m_listeningSetup = std::make_shared<bool>(false);
    // The flag is passed along as well as stored, so this preparation keeps its own even after a
    // later press has replaced the member.
    prepareListening(m_listeningSetup);
}

QCoro::Task<> AppModel::prepareListening(std::shared_ptr<bool> cancelled)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    auto preparing = m_screen->prepareComputerAudio(true);
    const auto prepared = co_await std::move(preparing);
    // m_preparingListening alone could not tell two preparations apart. If the first is cancelled
    // and a second begins, the member is true again, but the first one's flag is still raised and
    // ends it here. The guard comes first because no member may be read once the model has gone.
    if (!guard.alive() || *cancelled)
        co_return;
    if (!prepared) {
        setPreparingListening(false);
        setError(prepared.error().description());
        setListeningMessage(prepared.error().description());
        if (m_overlay)
            m_overlay->show(false);
        co_return;
    }
    if (!m_preparingListening)
        co_return;
    // These settings must precede start(), which reads the mode, the sources and the
    // acknowledgement to choose its path and filter.
    setMode(QStringLiteral("live"));
    setMicrophone(true);
    setSystemAudio(true);
    setAcknowledged(true);
    setAutomaticHelp(true);
    setPreparingListening(false);
    start(true);
}

void AppModel::pause()
{
    // These two steps also run when there is nothing to pause, so a waiting answer and an old
    // message are cleared in any phase.
    cancelPendingAnswer();
    setListeningMessage(QString());
    if (!(m_phase == SessionPhase::starting || acceptsAudio(m_phase)))
        return;
    // Delivery ends at once, while the complete stop of capture runs in shutDownCapture() and may
    // take longer.
    m_capture->stopDelivery();
    (void)transition(SessionEvent::pause);
    // Ending automatic help may have left its own message.
    setListeningMessage(QString());
    cancelTimer();
    setMeters({});
    auto done = std::make_shared<Gate>(Gate::Resumption::immediate);
    // The new gate becomes m_captureShutdown and the old one is handed over to be waited for. With
    // pauses A and then B, B's shutdown waits for A's gate, and a resume that waits for B's gate
    // has waited for both.
    shutDownCapture(std::exchange(m_captureShutdown, done), m_live, done);
    // Saved after the transition, which has brought the elapsed time up to date for the stored
    // duration.
    persistCurrent();
}

QCoro::Task<> AppModel::shutDownCapture(std::shared_ptr<Gate> previous,
                                        std::shared_ptr<LiveSpeechPort> live,
                                        std::shared_ptr<Gate> done)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    // One shutdown after the other, so a resume that waits for the last one
    // finds capture fully stopped.
    if (previous) {
        auto waiting = previous->wait();
        co_await waiting;
    }
    if (!!guard.alive()) {
        auto stopping = m_capture->stop();
        co_await std::move(stopping);
    }
    // The connection is held by this coroutine's own pointer, so it is paused even if the model
    // was destroyed during an earlier wait.
    if (live) {
        auto pausing = live->pause();
        co_await std::move(pausing);
    }
    // Opened even when the model has gone, because a later shutdown or a resume may be waiting on
    // this gate and would otherwise hang.
    done->open();
}

void AppModel::stopStaleCapture()
{
    // Capture that a start or resume opened after it had gone stale: nobody
    // else will stop it.
    auto done = std::make_shared<Gate>(Gate::Resumption::immediate);
    // No connection is passed, so only capture is stopped. The shutdown joins the same chain as a
    // pause, and a following resume waits for it too.
    shutDownCapture(std::exchange(m_captureShutdown, done), nullptr, done);
}

void AppModel::resume()
{
    if (m_phase != SessionPhase::paused || !ensureAudioReady())
        return;
    auto filter = sessionFilter(m_computerAudio);
    if (!filter) {
        setError(filter.error().description());
        return;
    }
    setError(std::nullopt);
    setListeningMessage(QString());
    // The filter is obtained before this event, so a source that is not available leaves the
    // session paused with an error.
    if (const auto moved = transition(SessionEvent::resume); !moved) {
        setError(describe(moved.error()));
        return;
    }
    runResume(m_machine.generation(), std::move(*filter));
}

QCoro::Task<> AppModel::runResume(std::uint64_t operation, std::optional<SourceFilter> filter)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    // The gate is copied, since a pause during the wait may replace the member.
    if (const auto shutdown = m_captureShutdown) {
        auto waiting = shutdown->wait();
        co_await waiting;
        if (!guard.alive())
            co_return;
    }
    if (!stillCurrent(operation))
        co_return;

    // A default-constructed value means success, so a session that needs no speech connection goes
    // straight on to capture.
    std::expected<void, ServiceFailure> connected;
    if (const auto live = m_live) {
        auto resuming = live->resume();
        const auto resumed = co_await std::move(resuming);
        if (!guard.alive())
            co_return;
        // A connection that cannot resume is stopped and then replaced by a new one for the same
        // record, so a failed resume alone does not fail the session.
        if (!resumed) {
            // Retire the connection first, so its late callbacks do nothing.
            m_liveGeneration = QUuid::createUuid();
            if (m_live == live)
                m_live.reset();
            auto stopping = live->stop();
            co_await std::move(stopping);
            if (!guard.alive() || !stillCurrent(operation))
                co_return;
            if (!m_current) {
                connected = std::unexpected(resumed.error());
            } else {
                auto connecting = connectSpeech(m_current->id, operation);
                connected = co_await std::move(connecting);
            }
        }
    } else if (m_mode == QStringLiteral("live") && m_current) {
        auto connecting = connectSpeech(m_current->id, operation);
        connected = co_await std::move(connecting);
    }
    if (!guard.alive())
        co_return;

    if (connected) {
        if (!stillCurrent(operation))
            co_return;
        auto starting = m_capture->start(sourceSet(), std::move(filter));
        const auto started = co_await std::move(starting);
        if (!guard.alive())
            co_return;
        if (!stillCurrent(operation)) {
            // A pause or stop may have asked capture to stop before this start completed. If it
            // did open, it must be closed again; a failed start left nothing to close.
            if (started)
                stopStaleCapture();
            co_return;
        }
        if (started) {
            (void)transition(SessionEvent::opened);
            startTimer();
            co_return;
        }
        connected = std::unexpected(started.error());
    }
    auto failing = failCurrent(operation, connected.error());
    co_await std::move(failing);
}

// Returns true only when this call moved the session to failure. A cancelled operation or one
// overtaken by a newer event gives false and shows no error.
QCoro::Task<bool> AppModel::failCurrent(std::uint64_t operation, ServiceFailure failure)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    if (failure.cancelled || !stillCurrent(operation))
        co_return false;
    // A failed start or resume leaves no connection open behind it, and the
    // session fails only once that connection has closed.
    if (const auto live = std::exchange(m_live, nullptr)) {
        m_liveGeneration = QUuid::createUuid();
        auto stopping = live->stop();
        co_await std::move(stopping);
        // Asked again because the user may have paused or stopped while the connection was
        // closing, and the fail event would then hit a state it was not meant for.
        if (!guard.alive() || !stillCurrent(operation))
            co_return false;
    }
    (void)transition(SessionEvent::fail);
    setError(failure.description());
    co_return true;
}

void AppModel::stop()
{
    cancelPendingAnswer();
    setListeningMessage(QString());
    // A paused session can be stopped as well. The two closing phases are excluded so that a
    // second press does not start another finalize().
    if (!isActive(m_phase) || m_phase == SessionPhase::stopping
        || m_phase == SessionPhase::finalizing)
        return;
    m_capture->stopDelivery();
    (void)transition(SessionEvent::stop);
    setListeningMessage(QString());
    cancelTimer();
    setMeters({});
    cancelAnswer();
    m_screen->clear();
    finalize();
}

// Closes the session in a fixed order: capture first, then the speech connection, then the record.
// The record is copied only after the connection has drained, so the last transcript events are
// part of what is saved.
QCoro::Task<> AppModel::finalize()
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    const auto shutdown = m_captureShutdown;
    auto stopping = m_capture->stop();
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
    // "failed" is the starting value and adds no notice of its own, because settleSave() deals
    // with the store's error.
    Kept kept = Kept::failed;
    if (m_current) {
        SessionRecord record = *m_current;
        record.duration = m_elapsed;
        record.interrupted = false;
        setCurrent(record);
        // The record goes only into the store of the account it was made
        // under; an account change meanwhile deletes that account's data.
        const QString owner = m_sessionOwner;
        const bool accountChanged = m_account.changingAccount() || owner != m_account.storeOwner();
        // A store that failed to open is tried again now.
        if (!accountChanged && !m_account.store())
            m_account.reopenStore();
        // Fetched after the attempt to reopen, so a store that has just opened is used at once.
        const std::shared_ptr<SessionStorePort> store = m_account.store();
        // An existing store is not enough: it must also be open for the owner under whom the
        // session was made.
        if (!accountChanged && store && m_account.openOwner() == owner) {
            auto saving = store->save(record);
            const auto result = co_await std::move(saving);
            if (!guard.alive())
                co_return;
            settleSave(record.id, result, true);
            if (result)
                kept = Kept::saved;
        } else {
            // Saved when a store of its account opens; an account change
            // drops it.
            m_pendingRecords.append({ owner, record });
            // The account change is tested first, so it wins even while a store is opening.
            // Without one, an opening store promises a later save, and otherwise the user is told
            // that the transcript was not saved.
            kept = accountChanged     ? Kept::accountChanged
                : m_account.opening() ? Kept::pending
                                      : Kept::unsaved;
        }
        // The library shows the finished record even if its save failed or is still pending.
        keepInLibrary(record);
    }
    (void)transition(SessionEvent::finalized);

    // Without any final segment the notice about missing speech replaces the ones about saving.
    const bool spoken = m_current && !m_current->transcript.finals().isEmpty();
    if (!spoken) {
        setNotice(
            t(QStringLiteral("No speech transcribed. Your session contains no retained audio."),
              QStringLiteral("لم يتم تفريغ كلام. لا تحتوي الجلسة على صوت محفوظ.")));
        co_return;
    }
    switch (kept) {
    case Kept::saved:
        setNotice(t(QStringLiteral("Transcript saved. You can generate notes from the library."),
                    QStringLiteral("تم حفظ التفريغ. يمكنك إنشاء الملاحظات من المكتبة.")));
        break;
    case Kept::pending:
        setNotice(
            t(QStringLiteral("Local storage is not open yet. The transcript will be saved when "
                             "it opens."),
              QStringLiteral("التخزين المحلي غير مفتوح بعد. سيُحفظ التفريغ عند فتحه.")));
        break;
    case Kept::accountChanged:
        setNotice(t(QStringLiteral("The account changed before the transcript was saved, so it "
                                   "was not saved."),
                    QStringLiteral("تغيّر الحساب قبل حفظ التفريغ، لذلك لم يُحفظ.")));
        break;
    case Kept::unsaved:
        setNotice(unsavedNotice());
        break;
    case Kept::failed:
        break;
    }
}

QString AppModel::unsavedNotice() const
{
    return t(QStringLiteral("Local storage could not be opened, so the transcript was not saved."),
             QStringLiteral("تعذّر فتح التخزين المحلي، لذلك لم يُحفظ التفريغ."));
}

// The one route for events into the state machine, which keeps the phase, the elapsed time and the
// menu in step with it. A refused event returns the error and leaves those three unchanged.
std::expected<SessionPhase, DomainError> AppModel::transition(SessionEvent event, bool consent)
{
    if (event == SessionEvent::start)
        m_assistance.sessionStarted(m_clock.uptime());
    if (event == SessionEvent::pause || event == SessionEvent::stop
        || event == SessionEvent::fail) {
        // Done before the event is sent, so that a recovery waiting to restart audio finds itself
        // cancelled and does not reopen the stream in a session that is ending.
        endRecovery();
        cancelAutomaticHelp();
    }
    const auto moved = m_machine.send(event, m_clock.uptime(), sourceSet(), consent);
    if (!moved)
        return moved;
    setPhase(*moved);
    setElapsed(m_machine.duration(m_clock.uptime()));
    if (updateMenu)
        updateMenu();
    return moved;
}

void AppModel::persistCurrent()
{
    // The store must belong to the session's owner, or the transcript would be written under
    // another account. If it does not, nothing is saved and no error is shown.
    if (!m_current || !m_account.store() || m_account.openOwner() != m_sessionOwner)
        return;
    SessionRecord copy = *m_current;
    copy.duration = m_elapsed;
    save(std::move(copy));
}

void AppModel::appendToCurrent(const TranscriptSegment &segment)
{
    // The same conditions as for a whole save, but here the store is also given the new segment.
    if (!m_current || !m_account.store() || m_account.openOwner() != m_sessionOwner)
        return;
    SessionRecord copy = *m_current;
    copy.duration = m_elapsed;
    appendSegment(std::move(copy), segment);
}

// The caller must have checked that a store is open, since the pointer is used without a test.
QCoro::Task<> AppModel::save(SessionRecord record)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    // Taken before the record is moved into the store, because settleSave() needs it afterwards.
    const QUuid id = record.id;
    // The store takes the copy before this first wait, so saves and appends
    // reach it in the order they were asked for.
    auto saving = m_account.store()->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (guard.alive())
        settleSave(id, saved, true);
}

QCoro::Task<> AppModel::appendSegment(SessionRecord record, TranscriptSegment segment)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    const QUuid id = record.id;
    auto appending = m_account.store()->appendSegment(std::move(record), std::move(segment));
    const auto appended = co_await std::move(appending);
    // An append is not a whole record, so its success leaves m_unsaved as it is.
    if (guard.alive())
        settleSave(id, appended, false);
}

void AppModel::settleSave(QUuid id, const std::expected<void, QString> &result, bool whole)
{
    const bool running = m_current && m_current->id == id;
    if (result) {
        // Only a whole record makes up for what earlier writes lost.
        if (running && whole)
            m_unsaved = false;
        return;
    }
    // For a record that is no longer current, each failure is reported, since m_unsaved follows
    // only the current one.
    if (!running) {
        setError(result.error());
        return;
    }
    // The library shows the record at once; the next full save retries it.
    keepInLibrary(*m_current);
    // Only the first failure in a row is shown. If an append fails, the error appears and the flag
    // is set; further failures stay silent, even after an append that succeeds, until a whole save
    // clears the flag.
    if (!std::exchange(m_unsaved, true))
        setError(result.error());
}

void AppModel::keepInLibrary(const SessionRecord &record)
{
    QList<SessionRecord> records = m_records;
    // Any older copy with the same ID goes first, so the record appears once and at the top.
    records.removeIf([&](const SessionRecord &other) { return other.id == record.id; });
    records.prepend(record);
    setRecords(std::move(records));
}

void AppModel::savePendingRecords(const QString &owner)
{
    if (!m_account.store())
        return;
    QList<std::pair<QString, SessionRecord>> kept;
    // The member is emptied before the loop, and the records of other owners are collected in
    // "kept" to go on waiting for their own store.
    for (auto &[recordOwner, record] : std::exchange(m_pendingRecords, {})) {
        if (recordOwner == owner)
            save(std::move(record));
        else
            kept.append({ recordOwner, std::move(record) });
    }
    m_pendingRecords = std::move(kept);
}

bool AppModel::stillCurrent(std::uint64_t operation) const
{
    // Both tests are needed. If operation 4 was paused and a resume runs as 5, the phase is
    // "starting" again, but only 5 is still current.
    return m_phase == SessionPhase::starting && m_machine.generation() == operation;
}

std::expected<std::optional<SourceFilter>, ServiceFailure>
AppModel::sessionFilter(bool computerAudio) const
{
    // With system audio off, the result is a success that holds no filter, which callers must keep
    // apart from the error of a source that could not be found.
    if (!m_systemAudio)
        return std::optional<SourceFilter>();
    auto filter = computerAudio ? m_screen->computerAudioFilter() : m_screen->filter();
    if (!filter)
        return std::unexpected(filter.error());
    return std::optional<SourceFilter>(std::move(*filter));
}

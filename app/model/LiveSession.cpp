/*
 * Drives a session from the click to the saved record. Requests are checked synchronously, move
 * the state machine through transition(), then hand the slow work to coroutines that are not
 * awaited by their callers. Those coroutines hold a lifetime guard and, for a start or resume, the
 * machine's generation; after a wait they check these again, because the user may have paused,
 * stopped or begun anew. Capture shutdowns are chained through gates, so a resume waits for the
 * last pause to finish. Ending runs in a fixed order: capture, live connection, record.
 */
#include "LiveSession.h"

#include "AppModel.h"
#include "RecordSaving.h"

#include "async/Clock.h"

#include <QDateTime>

// The life of one session: start, the listen control, pause, resume, stop
// with its finalisation, and the one path that drives the state machine.

namespace {

// The state machine's errors carry no text of their own.
QString describe(DomainError error)
{
    return QStringLiteral("The operation could not be completed (%1).").arg(toString(error));
}

} // namespace

LiveSession::LiveSession(AppModel &model, RecordSaving &saving, Clock &clock,
                         AppServiceFactory &services)
    : m_model(model), m_saving(saving), m_clock(clock), m_services(services),
      m_captureOrigin(clock.uptime()), m_lifetime(*this)
{
}

LiveSession::~LiveSession()
{
    // Coroutines may still be suspended on this object; once the lifetime has ended their guards
    // report it, and they return instead of touching members.
    m_lifetime.end();
}

void LiveSession::start(bool computerAudio)
{
    // A second click while a start is being prepared calls it off.
    if (m_model.preparingListening()) {
        cancelListeningPreparation();
        return;
    }
    if (isActive(m_model.phase()) || m_model.account().changingAccount())
        return;
    // Kept beyond this call, because resume() builds its source filter with the same choice.
    m_computerAudio = computerAudio;
    if (m_model.mode() == QStringLiteral("practice")) {
        m_model.practice();
        return;
    }
    if (!m_model.ensureAudioReady())
        return;
    afterStoredSignIn([this, computerAudio] { startSignedIn(computerAudio); });
}

void LiveSession::startSignedIn(bool computerAudio)
{
    // The wait for the stored sign-in may have taken a while, so what start() checked is checked
    // again, now with the screen lock.
    if (isActive(m_model.phase()) || m_model.account().changingAccount() || m_model.screenLocked())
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
    // The filter comes first: when the sources cannot be used, the machine is not asked and the
    // phase stays as it was.
    if (!filter) {
        failure = filter.error().description();
    } else if (const auto moved = transition(SessionEvent::start, m_model.acknowledged()); !moved) {
        failure = describe(moved.error());
    }
    if (failure) {
        // Without the acknowledgement the user is told about that, whatever the actual failure
        // was.
        m_model.setError(
            m_model.acknowledged()
                ? *failure
                : m_model.t(
                    QStringLiteral("Acknowledge permission expectations and select a source "
                                   "before starting."),
                    QStringLiteral("أقرّ بمتطلبات الإذن واختر مصدرًا قبل البدء.")));
        return;
    }
    // Read after the transition, so the number belongs to this start; stillCurrent() compares it
    // later to recognise a start that was overtaken.
    const std::uint64_t operation = m_machine.generation();

    const QString title = m_model.profile().role.isEmpty()
        ? m_model.t(QStringLiteral("Interview source check"), QStringLiteral("فحص مصادر المقابلة"))
        : m_model.profile().role;
    SessionRecord record(title, m_model.mode(), QDateTime::currentDateTimeUtc());
    // Set from the outset, so a copy saved before the session ends properly reads as interrupted.
    record.interrupted = true;
    m_saving.setCurrent(std::move(record));
    // Autosaves need the store: a failed opening is tried again now.
    m_model.account().reopenStore();
    m_autosavedMark = 0;
    m_model.persistCurrent();

    m_model.setFrames({});
    // The capture's count runs on across sessions, so its present value is the baseline: with 12
    // drops already counted, the 13th is the first new one.
    m_droppedSeen = m_model.capture().droppedBuffers();
    m_model.setMeters({});
    m_model.setElapsed(0);
    m_model.setAnswer(QString());
    m_model.setOverlayConversation({});
    m_model.setAnswerQuestion(QString());
    runStart(operation, std::move(*filter), computerAudio);
}

// One control with a meaning per state, tested in this order: a preparation is called off, a
// paused session resumes, a starting or listening one pauses, and another active phase, such as
// stopping, ignores the click. What remains is idle, where a new session is prepared.
void LiveSession::toggleListening()
{
    m_model.setOverlayDetails(QString());
    m_model.insertTutorialInteraction(QStringLiteral("sources"));
    if (m_model.tutorialVisible()) {
        m_model.showOverlay(false);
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
    afterStoredSignIn([this] { beginSignedIn(); });
}

// When the credentials are already settled, `next` runs before this call returns. Otherwise it
// runs after the wait, unless the owner has gone or a click has called the start off; `next` must
// therefore check the phase and lock for itself.
QCoro::Task<> LiveSession::afterStoredSignIn(std::function<void()> next)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    // Right after a login the keyring may answer late: the sign-in stored at
    // launch may still be on its way, and a signed-in user is not sent to
    // sign in for that.
    auto loading = m_model.auth().credentialsLoaded();
    if (loading.isReady()) {
        next();
        co_return;
    }
    // The click shows at once as a start under way, as the listen control's
    // preparation does, and a second click calls it off.
    auto cancelled = std::make_shared<bool>(false);
    // The member lets a click reach the flag, while the local copy stays with this wait even after
    // a later preparation has put its own flag in the member.
    m_listeningSetup = cancelled;
    m_model.setPreparingListening(true);
    m_model.setListeningMessage(QString());
    co_await std::move(loading);
    // A cancelled wait leaves the preparing state alone: the canceller has dealt with it, and it
    // may by now belong to a newer preparation.
    if (!guard.alive() || *cancelled)
        co_return;
    // Must come before `next`, since beginSignedIn() returns at once while a preparation is
    // showing.
    m_model.setPreparingListening(false);
    next();
}

void LiveSession::beginSignedIn()
{
    if (isActive(m_model.phase()) || m_model.preparingListening() || m_model.screenLocked())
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

// Obtains computer audio first and changes the session's settings only on success, so a refusal
// leaves mode, sources and consent as they were.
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
        m_model.showOverlay(false);
        co_return;
    }
    // The preparing state can also be taken down without the flag being raised; that counts as
    // called off too.
    if (!m_model.preparingListening())
        co_return;
    // These go in before start(), which reads the mode, and passes the sources and the
    // acknowledgement on to the state machine.
    m_model.setMode(QStringLiteral("live"));
    m_model.setMicrophone(true);
    m_model.setSystemAudio(true);
    m_model.setAcknowledged(true);
    m_model.setAutomaticHelp(true);
    // start() takes a preparation still showing for a second click and would cancel instead of
    // starting.
    m_model.setPreparingListening(false);
    start(true);
}

void LiveSession::pause()
{
    // A start still being prepared is called off: the controls show it as
    // under way, with Pause and Stop.
    if (m_model.preparingListening())
        cancelListeningPreparation();
    m_model.cancelPendingAnswer();
    m_model.setListeningMessage(QString());
    if (!(m_model.phase() == SessionPhase::starting || acceptsAudio(m_model.phase())))
        return;
    // Delivery stops at once, while closing the devices takes longer and goes on in
    // shutDownCapture().
    m_model.capture().stopDelivery();
    (void)transition(SessionEvent::pause);
    // Ending automatic help may have left its own message.
    m_model.setListeningMessage(QString());
    stopTicker();
    m_model.setMeters({});
    auto done = std::make_shared<Gate>(Gate::Resumption::immediate);
    // The new gate takes the member's place and the old one becomes the predecessor. After pause,
    // resume and a second pause, the second shutdown waits for the first, and a later resume waits
    // for the second. The connection is passed along, so the one in use now is paused even if the
    // member changes.
    shutDownCapture(std::exchange(m_captureShutdown, done), m_live, done);
    m_model.persistCurrent();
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
    // Capture is reached through the model and must be left alone once the owner has gone. The
    // connection below is held by this coroutine's own pointer and is paused in either case.
    if (!!guard.alive()) {
        auto stopping = m_model.capture().stop();
        co_await std::move(stopping);
    }
    if (live) {
        auto pausing = live->pause();
        co_await std::move(pausing);
    }
    // Reached with or without a living owner, so that whoever waits for this shutdown is let go.
    done->open();
}

void LiveSession::stopStaleCapture()
{
    // Capture that a start or resume opened after it had gone stale: nobody
    // else will stop it.
    auto done = std::make_shared<Gate>(Gate::Resumption::immediate);
    // No connection is handed over, so this stops capture alone. It joins the same chain as a
    // pause, and the next resume waits for it.
    shutDownCapture(std::exchange(m_captureShutdown, done), nullptr, done);
}

void LiveSession::resume()
{
    // Audio from behind a locked screen is nobody's call.
    if (m_model.phase() != SessionPhase::paused || m_model.screenLocked()
        || !m_model.ensureAudioReady())
        return;
    // Settled before the transition, so a source that has become unavailable leaves the session
    // paused, ready for another try.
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
    // The local copy keeps this gate in existence during the wait, even when another pause
    // replaces the member.
    if (const auto shutdown = m_captureShutdown) {
        auto waiting = shutdown->wait();
        co_await waiting;
        if (!guard.alive())
            co_return;
    }
    // A pause or stop during the wait has ended this resume, and nothing has been opened yet.
    if (!stillCurrent(operation))
        co_return;

    // Starts out as success. A session with no connection and a mode other than live, such as the
    // source check, goes straight on to capture.
    std::expected<void, ServiceFailure> connected;
    if (const auto live = m_live) {
        auto resuming = live->resume();
        const auto resumed = co_await std::move(resuming);
        if (!guard.alive())
            co_return;
        // A connection that will not resume is replaced by a fresh one instead of failing the
        // session straight away.
        if (!resumed) {
            // Retire the connection first, so its late callbacks do nothing.
            m_liveGeneration = QUuid::createUuid();
            // Another connection may have been put in place during the wait; that one is kept.
            if (m_live == live)
                m_live.reset();
            auto stopping = live->stop();
            co_await std::move(stopping);
            if (!guard.alive() || !stillCurrent(operation))
                co_return;
            if (!m_model.current()) {
                // Without a record there is no session to connect for, so the original failure is
                // passed on.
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

// Returns true when it has failed the session. A cancellation or an overtaken operation gives
// false and shows no error, as the session is by then in other hands.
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
        // The user may have stopped or paused while the connection closed, and that must not be
        // turned into a failure.
        if (!guard.alive() || !stillCurrent(operation))
            co_return false;
    }
    (void)transition(SessionEvent::fail);
    m_model.setError(failure.description());
    co_return true;
}

void LiveSession::stop()
{
    // A start still being prepared is called off: the controls show it as
    // under way, with Pause and Stop.
    if (m_model.preparingListening())
        cancelListeningPreparation();
    m_model.cancelPendingAnswer();
    m_model.setListeningMessage(QString());
    // A second stop returns here, so finalize() is not begun twice for one session.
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

// Inputs close first and the connection drains next, so the last words reach the record before it
// is finished; `finalized` is sent after the save attempt has ended.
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

    // Stands unless a record exists and its saving reports otherwise.
    RecordSaving::Finished finished = RecordSaving::Finished::failed;
    if (m_saving.current()) {
        auto finishing = m_saving.finish(m_model.elapsed());
        finished = co_await std::move(finishing);
        if (!guard.alive())
            co_return;
    }
    (void)transition(SessionEvent::finalized);

    // Finals count as speech here; a session that has none gets the notice about no speech in
    // place of the saving result.
    const bool spoken = m_saving.current() && !m_saving.current()->transcript.finals().isEmpty();
    if (!spoken) {
        m_model.setNotice(m_model.t(
            QStringLiteral("No speech transcribed. Your session contains no retained audio."),
            QStringLiteral("لم يتم تفريغ كلام. لا تحتوي الجلسة على صوت محفوظ.")));
        co_return;
    }
    m_saving.tellFinished(finished);
}

// The one way to the state machine, so phase, elapsed time and menu change together. A refused
// event returns the error and leaves all three alone. `consent` is passed by a start; other events
// use the default.
std::expected<SessionPhase, DomainError> LiveSession::transition(SessionEvent event, bool consent)
{
    if (event == SessionEvent::start)
        m_model.assistance().sessionStarted(m_clock.uptime());
    // Done before the machine answers, so recovery and automatic help end even when it refuses the
    // event.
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

bool LiveSession::stillCurrent(std::uint64_t operation) const
{
    // Both halves matter: a start that was paused and resumed is `starting` once more, and the
    // generation is what tells the old operation from the new one.
    return m_model.phase() == SessionPhase::starting && m_machine.generation() == operation;
}

std::expected<std::optional<SourceFilter>, ServiceFailure>
LiveSession::sessionFilter(bool computerAudio) const
{
    // Success with an absent filter means that computer audio is not wanted, which differs from
    // the error below, where it is wanted but has no usable source.
    if (!m_model.systemAudio())
        return std::optional<SourceFilter>();
    auto filter
        = computerAudio ? m_model.screen().computerAudioFilter() : m_model.screen().filter();
    if (!filter)
        return std::unexpected(filter.error());
    return std::optional<SourceFilter>(std::move(*filter));
}

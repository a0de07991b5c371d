/*
 * Brings a session from its start request to running capture: in live mode it registers the
 * session and connects speech first, and only then starts the audio. The steps are coroutines that
 * hand a ServiceFailure back, and runStart alone passes it on to failCurrent. An await can outlast
 * the engine or the start it belongs to, so the code after each one asks the owner guard before it
 * touches members, and stillCurrent(operation) where a newer start matters. m_liveGeneration ties
 * the connection's callbacks to the newest attempt, so a replaced connection can no longer change
 * the session.
 */
#include "LiveSession.h"

#include "AppModel.h"
#include "RecordSaving.h"

#include "async/Clock.h"

// The start task, the live speech connection with its attempts, and the
// intake of the connection's events.

namespace {

// Counts the first try too, so at most two retries follow it.
constexpr int speechAttempts = 3;

// Codes with which the backend says that trying again cannot help.
bool endsRetries(const ServiceFailure &failure)
{
    return failure.code == QStringLiteral("session_revoked")
        || failure.code == QStringLiteral("provider_not_configured")
        || failure.code == QStringLiteral("speech_rejected");
}

} // namespace

// Outside live mode, or with no current record, the connection is skipped and capture starts
// directly. computerAudio only decides whether a failure also shows as the listening message.
QCoro::Task<> LiveSession::runStart(std::uint64_t operation, std::optional<SourceFilter> filter,
                                    bool computerAudio)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    std::optional<ServiceFailure> failure;
    if (m_model.mode() == QStringLiteral("live") && m_model.current()) {
        const QUuid sessionID = m_model.current()->id;
        auto registering = m_model.auth().registerSession(sessionID);
        const auto registered = co_await std::move(registering);
        if (!guard.alive())
            co_return;
        if (registered) {
            // Frame times on the connection count from here, also when a
            // pause meanwhile leaves the connecting to the resume.
            m_captureOrigin = m_clock.uptime();
        }
        // If registration succeeded but the operation is no longer current, neither branch runs:
        // failure stays empty and startCapture answers with the cancellation.
        if (!registered) {
            failure = registered.error();
        } else if (stillCurrent(operation)) {
            auto connecting = connectSpeech(sessionID, operation);
            const auto connected = co_await std::move(connecting);
            if (!guard.alive())
                co_return;
            if (!connected)
                failure = connected.error();
        }
    }

    if (!failure) {
        auto starting = startCapture(operation, std::move(filter));
        const auto started = co_await std::move(starting);
        if (!guard.alive())
            co_return;
        if (started) {
            m_model.setNotice(
                m_model.mode() == QStringLiteral("capture-check")
                    ? m_model.t(QStringLiteral("Source check: real capture, local meters only. "
                                               "Audio is discarded; no transcription or upload."),
                                QStringLiteral("فحص المصدر: التقاط حقيقي ومؤشرات محلية فقط. "
                                               "يُحذف الصوت دون تفريغ أو رفع."))
                    : m_model.t(QStringLiteral("Selected audio is sent for cloud transcription. "
                                               "Raw audio is not saved."),
                                QStringLiteral("يُرسل الصوت المحدد للتفريغ السحابي. لا يُحفظ "
                                               "الصوت الخام.")));
            co_return;
        }
        failure = started.error();
    }

    // Cancellations arrive here as well as real failures; the listening message is set only when
    // failCurrent answers true.
    auto failing = failCurrent(operation, *failure);
    const bool failed = co_await std::move(failing);
    if (guard.alive() && failed && computerAudio)
        m_model.setListeningMessage(failure->description());
}

// Tests the operation on both sides of the wait, since a pause or a newer start can come while the
// capture is still opening.
QCoro::Task<std::expected<void, ServiceFailure>>
LiveSession::startCapture(std::uint64_t operation, std::optional<SourceFilter> filter)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    if (!stillCurrent(operation))
        co_return std::unexpected(ServiceFailure::cancellation());
    auto starting = m_model.capture().start(m_model.sourceSet(), std::move(filter));
    const auto started = co_await std::move(starting);
    if (!guard.alive())
        co_return std::unexpected(ServiceFailure::cancellation());
    // Capture that opened for an outdated start has to be stopped here, or it would go on
    // recording with no session behind it. If it failed to open there is nothing to stop.
    if (!stillCurrent(operation)) {
        if (started)
            stopStaleCapture();
        co_return std::unexpected(ServiceFailure::cancellation());
    }
    if (!started)
        co_return std::unexpected(started.error());
    // The clock runs only for a session that the machine let listen.
    if (!transition(SessionEvent::opened))
        co_return std::unexpected(
            ServiceFailure::withMessage(QStringLiteral("The operation could not be completed.")));
    startTimer();
    co_return {};
}

// On success m_live holds the connected port; otherwise the failure of the last attempt made comes
// back, or a cancellation once the operation is outdated.
QCoro::Task<std::expected<void, ServiceFailure>> LiveSession::connectSpeech(QUuid sessionID,
                                                                            std::uint64_t operation)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    for (int attempt = 0; attempt < speechAttempts; ++attempt) {
        if (!stillCurrent(operation))
            co_return std::unexpected(ServiceFailure::cancellation());
        // Set before the port is made, so callbacks of an earlier attempt fail the comparison from
        // here on.
        const QUuid identity = QUuid::createUuid();
        m_liveGeneration = identity;
        const auto base = m_model.auth().validBase();
        if (!base)
            co_return std::unexpected(base.error());

        // Both callbacks answer only while their attempt is the newest one.
        auto event = [guard, identity](const SpeechEvent &received) {
            guard.with([&](LiveSession &self) {
                if (self.m_liveGeneration != identity)
                    return;
                // Before ready the connection turns an error into its own
                // failure.
                if (received.type == QStringLiteral("error")
                    && self.m_model.phase() == SessionPhase::starting)
                    return;
                self.receiveGateway(received);
            });
        };
        // Reports a connection lost while audio is flowing. In other phases it is dropped, and a
        // failed attempt is told through the result of attemptSpeech instead.
        auto failed = [guard, identity](const QString &message) {
            guard.with([&](LiveSession &self) {
                if (self.m_liveGeneration != identity || !acceptsAudio(self.m_model.phase()))
                    return;
                self.m_model.setError(message);
                self.m_model.pause();
            });
        };
        const auto live = m_services.makeLiveSpeech(*base, std::move(event), std::move(failed));
        // The local pointer keeps this attempt's port alive through the awaits and is the one
        // stopped below, even if m_live has been reset or replaced by then.
        m_live = live;

        auto attempting = attemptSpeech(sessionID, operation, live);
        const auto result = co_await std::move(attempting);
        if (!guard.alive())
            co_return std::unexpected(ServiceFailure::cancellation());
        if (result)
            co_return result;

        // A fresh identity silences the failed port before it is stopped, so a late error from it
        // cannot pause the session. If the generation has already changed, m_live belongs to
        // someone else and is left alone.
        if (m_liveGeneration == identity) {
            m_liveGeneration = QUuid::createUuid();
            m_live.reset();
        }
        auto stopping = live->stop();
        co_await std::move(stopping);
        if (!guard.alive())
            co_return std::unexpected(ServiceFailure::cancellation());
        // Checked after the stop, so the port is closed also when no retry follows. With three
        // attempts, the one with index 2 returns its own failure here.
        if (result.error().cancelled || attempt == speechAttempts - 1
            || endsRetries(result.error()))
            co_return result;
        // A pause or stop meanwhile has cleared the status line; it stays so.
        if (!stillCurrent(operation))
            co_return std::unexpected(ServiceFailure::cancellation());
        m_model.setListeningMessage(m_model.t(QStringLiteral("Reconnecting speech…"),
                                              QStringLiteral("جارٍ إعادة الاتصال بالصوت…")));
        // Waits 1 second after the first failure and 3 after the second. The top of the loop then
        // tests the operation again before connecting.
        auto waiting = m_clock.sleep(attempt == 0 ? 1 : 3);
        co_await std::move(waiting);
        if (!guard.alive())
            co_return std::unexpected(ServiceFailure::cancellation());
    }
    // Not reached while speechAttempts is above zero, because the last attempt returns inside the
    // loop.
    co_return std::unexpected(ServiceFailure::cancellation());
}

// Asks for a new ticket on each attempt. It leaves m_live and the generation alone: stopping the
// port after a failure is the caller's part.
QCoro::Task<std::expected<void, ServiceFailure>>
LiveSession::attemptSpeech(QUuid sessionID, std::uint64_t operation,
                           std::shared_ptr<LiveSpeechPort> live)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    auto requesting = m_model.auth().streamTicket(sessionID);
    const auto ticket = co_await std::move(requesting);
    if (!guard.alive())
        co_return std::unexpected(ServiceFailure::cancellation());
    if (!ticket)
        co_return std::unexpected(ticket.error());
    // takeIn sends the captured samples as they are, labelled with the default rate, so a ticket
    // that expects another format is refused before connecting.
    if (ticket->sampleRate != AudioFrame::defaultSampleRate || ticket->channels != 1
        || ticket->format != QStringLiteral("pcm_s16le"))
        co_return std::unexpected(ServiceFailure::withMessage(QStringLiteral(
            "This device's audio format could not be converted. Try another microphone.")));

    auto connecting = live->connect(ticket->ticket, sessionID, m_model.sourceSet());
    const auto connected = co_await std::move(connecting);
    if (!guard.alive())
        co_return std::unexpected(ServiceFailure::cancellation());
    if (!connected)
        co_return connected;
    // The connection stands but nobody waits for it any more; the cancellation makes connectSpeech
    // stop it.
    if (!stillCurrent(operation))
        co_return std::unexpected(ServiceFailure::cancellation());
    co_return {};
}

void LiveSession::receiveGateway(const SpeechEvent &event)
{
    const QString type = event.type;
    if (type == QStringLiteral("transcript") && event.segment) {
        const TranscriptSegment &segment = *event.segment;
        // A segment that merge turns down goes no further: it neither counts as conversation nor
        // reaches appendFinal.
        if (!m_saving.merge(segment))
            return;
        // Blank text is no sign that someone is talking, yet a blank final segment still reaches
        // appendFinal below.
        if (!segment.displayText().trimmed().isEmpty()) {
            // Speech comes many times a second and the panel redoes what it
            // shows on every assignment: only a message that shows is cleared.
            if (!m_model.recoveringComputerAudio() && !m_model.listeningMessage().isEmpty())
                m_model.setListeningMessage(QString());
            m_model.assistance().conversationActive(m_clock.uptime());
            if (!m_model.answerCheckInProgress())
                m_model.cancelAutomaticHelp();
        }
        if (segment.final)
            m_saving.appendFinal(segment, m_model.elapsed());
        return;
    }
    // A gap pauses the session just as an error does. The text shown is the event's message, else
    // its reason, else the fixed sentence.
    if (type == QStringLiteral("error") || type == QStringLiteral("gap")) {
        m_model.setError(event.message.value_or(
            event.reason.value_or(QStringLiteral("Speech processing interrupted"))));
        m_model.pause();
    }
}

/*
 * Runs the user's answer requests and the checks for spoken questions, tracking one of each at a
 * time, and puts their results into the model's answer. A manual ask goes through requestAnswer(),
 * a streaming coroutine and finishAnswerRequest(). checkAutomaticHelp(), called from tick() and
 * answerNow(), starts a check that reports through showPreview() and finishAutomaticCheck(). The
 * stored request id decides who may still write: a reply with another id is dropped. Coroutines
 * reach this object only through an OwnerGuard, and a manual request stops a running check before
 * it starts.
 */
#include "Assistance.h"

#include "AnswerContext.h"
#include "AppModel.h"

#include "UuidText.h"

#include "async/Clock.h"

#include <utility>

namespace {

// The last five minutes of final speech, by end time.
constexpr qint64 manualWindowMS = 300'000;
// The longest answer kept: a stream that goes past it ends incomplete, as
// one whose line is too long does.
constexpr qsizetype answerLimit = 1'000'000;
// Final speech sent with a check: 3 minutes for an automatic one, 15 for one the user asked for.
// Both also pass sentLimit.
constexpr qint64 automaticWindowMS = 180'000;
constexpr qint64 requestedWindowMS = 900'000;
constexpr qsizetype sentLimit = 300;
// Counted by the policy, which sessionStarted() replaces, so each session starts with the full
// number.
constexpr qint64 automaticCheckLimit = 10;
// How long answerNow() waits for a question, and the pause between tries while the session is
// paused: about 30 tries at most.
constexpr double answerNowWait = 15;
constexpr double answerNowRetry = 0.5;

QString responseIncomplete()
{
    return QStringLiteral("Response incomplete.");
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// One match is enough: sources A and X pass against sent segments A and B, while X alone or an
// empty list fails.
bool citesAny(const QList<QUuid> &sources, const QList<TranscriptSegment> &sent)
{
    for (const TranscriptSegment &segment : sent) {
        if (sources.contains(segment.id))
            return true;
    }
    return false;
}

// Tells the backend to drop an answer request or a check; its outcome is
// ignored.
QCoro::Task<> dropRequest(AuthPort *auth, QUuid requestID)
{
    // A QCoro task runs as soon as it is called, so a caller that discards the result still sends
    // the deletion. Awaiting it only fixes the order of what follows.
    auto request = auth->request(QStringLiteral("/v1/assist/") + uuidText(requestID), std::nullopt,
                                 QByteArrayLiteral("DELETE"));
    co_await std::move(request);
}

} // namespace

Assistance::Assistance(AppModel &model) : m_model(model), m_lifetime(*this) { }

Assistance::~Assistance()
{
    // From here on the guards held by running coroutines refuse access, before the members are
    // destroyed.
    m_lifetime.end();
}

void Assistance::setAutomaticStatus(QString value)
{
    m_automaticStatus = std::move(value);
    emit automaticStatusChanged();
}

void Assistance::setAutomaticAnswerStreaming(bool value)
{
    m_automaticAnswerStreaming = value;
    emit automaticAnswerStreamingChanged();
}

void Assistance::automaticHelpSwitched(bool on)
{
    setAutomaticStatus(on ? QStringLiteral("Waiting for a completed question")
                          : QStringLiteral("Automatic help is off"));
}

void Assistance::submitComposer()
{
    // While the guide is open, submitting only reports the ask shortcut to it; no request is made.
    if (m_model.tutorialVisible()) {
        if (m_model.onTutorialShortcut)
            m_model.onTutorialShortcut(ShortcutAction::ask);
        return;
    }
    m_model.ask();
}

void Assistance::ask()
{
    const bool snapshot = m_model.screen().snapshotHeld();
    const SessionPhase phase = m_model.phase();
    // With nothing typed and no snapshot held, asking in a live session means "answer what was
    // just said", so it takes the check path. A prompt or a snapshot makes it a direct request.
    if (m_model.mode() == QStringLiteral("live")
        && (phase == SessionPhase::listening || phase == SessionPhase::paused)
        && isBlank(m_model.prompt()) && !snapshot) {
        m_model.answerNow();
        return;
    }
    // The typed example set the busy flag and, once cancelled below, no longer clears it. Without
    // a demo the flag belongs to a real request and is not touched.
    if (m_model.tutorialDemo())
        m_model.setBusy(false);
    m_model.setTutorialDemo(false);
    if (m_model.demoTask)
        m_model.demoTask->cancel();
    m_model.setAnswerCollapsed(false);

    const std::optional<SessionRecord> current = m_model.current();
    const bool transcript = current && !current->transcript.finals().isEmpty();
    // Any one of the three is enough context. With none, the user is led to the sources page and
    // nothing is sent.
    if (!isBlank(m_model.prompt()) || snapshot || transcript) {
        requestAnswer(snapshot ? QStringLiteral("screen") : QStringLiteral("answer"));
        return;
    }
    m_model.setPage(QStringLiteral("sources"));
    if (m_model.openLibrary)
        m_model.openLibrary();
    m_model.setNotice(m_model.t(QStringLiteral("Choose context or type a question."),
                                QStringLiteral("اختر سياقًا أو اكتب سؤالًا.")));
}

void Assistance::practice()
{
    if (isActive(m_model.phase()))
        return;
    const std::optional<SessionRecord> current = m_model.current();
    // A practice record already open is continued, so its questions stay in one session. Another
    // mode, the built-in example or no record at all starts a new one.
    if (!current || current->mode != QStringLiteral("practice") || current->isExample) {
        const QString role = m_model.profile().role;
        const QString title = role.isEmpty() ? QStringLiteral("Practice interview") : role;
        m_model.setCurrent(
            SessionRecord(title, QStringLiteral("practice"), QDateTime::currentDateTimeUtc()));
    }
    // requestAnswer() takes the prompt from the model and then clears it, so it has to be set
    // before that call.
    m_model.setPrompt(
        m_model.t(QStringLiteral("Ask me one interview question for my target role. Label it AI "
                                 "interviewer. Do not provide a candidate answer."),
                  QStringLiteral("اسألني سؤال مقابلة واحدًا للدور المستهدف مع توضيح أنه محاور "
                                 "بالذكاء الاصطناعي. لا تقدم إجابة مرشح.")));
    requestAnswer(QStringLiteral("practice"));
}

void Assistance::cancelAnswer()
{
    if (m_model.demoTask)
        m_model.demoTask->cancel();
    // The id is taken out before the token is cancelled, so a stream that ends because of it finds
    // no matching id and finishAnswerRequest() does nothing.
    const std::optional<QUuid> taken = std::exchange(m_requestID, std::nullopt);
    if (const auto task = std::exchange(m_requestTask, nullptr))
        task->cancel();
    m_model.setBusy(false);
    m_model.screen().clear();
    // There is something to delete only if a request was pending, and sending the deletion needs
    // the account.
    if (taken && m_model.auth().signedIn())
        dropRequest(&m_model.auth(), *taken);
}

void Assistance::requestAnswer(const QString &action)
{
    // Stops a running check and puts back the draft its preview had replaced, before the answer is
    // used below. The deletion is passed on to the coroutine, which waits for it.
    std::optional<QCoro::Task<>> automaticDrop = m_model.cancelAutomaticHelp();

    const std::optional<SessionRecord> current = m_model.current();
    if (current) {
        const QList<TranscriptSegment> &segments = current->transcript.segments();
        // The segment that ends last, which need not be the last in the list. If it came from
        // system audio it is dismissed, so that automatic help does not take up the question the
        // user is asking by hand.
        const TranscriptSegment *latest = nullptr;
        for (const TranscriptSegment &segment : segments) {
            if (!latest || segment.endMS > latest->endMS)
                latest = &segment;
        }
        if (latest && latest->track == Track::system)
            m_automaticPolicy.dismiss(*latest);
    }

    AuthPort &auth = m_model.auth();
    if (!auth.hasRealAccount()) {
        m_model.setError(m_model.t(
            QStringLiteral("Sign in to a configured backend account. No content was uploaded."),
            QStringLiteral("سجّل الدخول إلى حساب خادم مهيأ. لم يتم رفع محتوى.")));
        return;
    }

    // The newer request wins. The old one is stopped here and at the backend, and its late outcome
    // no longer matches once m_requestID is overwritten.
    if (m_requestID) {
        if (m_requestTask)
            m_requestTask->cancel();
        dropRequest(&auth, *m_requestID);
    }
    if (m_model.demoTask)
        m_model.demoTask->cancel();
    m_model.setTutorialDemo(false);
    m_model.setAnswerCollapsed(false);

    // Has to come before the prompt is cleared, as it stores the prompt as the question of the new
    // answer.
    beginOverlayAnswer(std::nullopt);

    const QUuid requestID = QUuid::createUuid();
    m_requestID = requestID;
    m_model.setBusy(true);
    m_model.setError(std::nullopt);

    const QList<TranscriptSegment> segments = current
        ? AnswerContext::recentFinals(current->transcript, manualWindowMS)
        : QList<TranscriptSegment>();
    // Built before the coroutine starts, so the request carries the prompt, profile and snapshot
    // as they were at this moment, even if it has to wait for a check's deletion.
    QJsonObject context
        = AnswerContext::build(m_model.locale(), action, m_model.prompt(), m_model.profile(),
                               segments, m_model.screen().completeSnapshot());
    m_model.setPrompt(QString());

    auto cancellation = std::make_shared<CancellationToken>();
    m_requestTask = cancellation;
    // The id and the token are stored first because the coroutine runs at once up to its first
    // wait, and its handlers compare against them.
    runAnswerRequest(m_lifetime.guard(), std::move(automaticDrop), requestID, std::move(context),
                     std::move(cancellation));

    m_model.showOverlay(false);
}

QCoro::Task<> Assistance::runAnswerRequest(OwnerGuard<Assistance> owner,
                                           std::optional<QCoro::Task<>> automaticDrop,
                                           QUuid requestID, QJsonObject context,
                                           std::shared_ptr<CancellationToken> cancellation)
{
    // The backend hears of the stopped check before this request arrives.
    if (automaticDrop)
        co_await std::move(*automaticDrop);

    // Stays empty if the request was cancelled during the wait above or the owner has ended. The
    // outcome then keeps its empty error, which a replaced or cancelled request never gets to
    // show.
    std::optional<QCoro::Task<std::expected<void, QString>>> stream;
    // Shared, because the delta handler is moved into the stream while this coroutine still reads
    // the flag at the end.
    const auto overflowed = std::make_shared<bool>(false);
    owner.with([&](Assistance &self) {
        if (cancellation->cancelled())
            return;
        // Pieces are appended in place: the answer is never copied whole.
        AuthPort::Delta delta = [owner, requestID, cancellation, overflowed](const QString &piece) {
            owner.with([&](Assistance &assistance) {
                // Pieces of a replaced request and pieces that follow an overflow are ignored.
                if (assistance.m_requestID != requestID || *overflowed)
                    return;
                AppModel &model = assistance.m_model;
                // Tested before appending, so the limit holds: with 999,990 characters present, a
                // piece of 20 is refused whole.
                if (model.answer().size() + piece.size() > answerLimit) {
                    *overflowed = true;
                    cancellation->cancel();
                    return;
                }
                model.appendAnswer(piece);
            });
        };
        // The stream is created under the guard but awaited outside it, so the owner may end while
        // the answer is still arriving.
        stream.emplace(self.m_model.auth().streamAnswer(requestID, std::move(context),
                                                        std::move(delta), cancellation));
    });
    std::expected<void, QString> outcome = std::unexpected(QString());
    if (stream)
        outcome = co_await std::move(*stream);
    // Cancelling was only the means to stop the stream, so whatever it reported is replaced by the
    // real reason.
    if (*overflowed)
        outcome = std::unexpected(responseIncomplete());
    owner.with([&](Assistance &self) { self.finishAnswerRequest(requestID, outcome); });
}

void Assistance::finishAnswerRequest(QUuid requestID, const std::expected<void, QString> &outcome)
{
    // After cancelAnswer() or a newer request this outcome is stale, and the resets below would
    // hit the newer request's state.
    if (m_requestID != requestID)
        return;
    if (outcome) {
        // The answer joins the record before the save, so that it is part of what is saved.
        if (m_model.current())
            keepSuggestion(m_model.answer());
        m_model.persistCurrent();
    } else {
        failAnswerRequest(outcome.error());
    }
    m_model.setBusy(false);
    m_requestID.reset();
    m_requestTask.reset();
    // Cleared after success and failure alike, so a snapshot serves one request and does not slip
    // into the next.
    m_model.screen().clear();
}

void Assistance::failAnswerRequest(const QString &description)
{
    m_model.setError(description);
    const QString answer = m_model.answer();
    // Text that already arrived is kept and marked in a paragraph of its own. With none, the error
    // alone tells the user.
    if (!answer.isEmpty())
        m_model.setAnswer(answer + QStringLiteral("\n\n")
                          + m_model.t(QStringLiteral("[Incomplete response]"),
                                      QStringLiteral("[إجابة غير مكتملة]")));
}

void Assistance::keepSuggestion(const QString &answer)
{
    // Edits a copy and hands it back whole through the setter. A record without a list gets one
    // holding just this answer; an answer kept twice is listed twice.
    std::optional<SessionRecord> record = m_model.current();
    if (!record)
        return;
    QStringList saved = record->savedSuggestions.value_or(QStringList());
    saved.append(answer);
    record->savedSuggestions = saved;
    m_model.setCurrent(std::move(record));
}

// Makes room for a new answer. If the given question has the same key as the one shown, only the
// answer is emptied and the turn id stays, so a repeated question adds no turn. Otherwise the
// shown answer moves into the conversation and a new turn begins. An empty key never counts as a
// match.
void Assistance::beginOverlayAnswer(std::optional<QString> question)
{
    const QString shownQuestion = m_model.answerQuestion();
    if (question) {
        const QString key = AnswerContext::questionKey(*question);
        if (!key.isEmpty() && key == AnswerContext::questionKey(shownQuestion)) {
            m_model.setAnswer(QString());
            return;
        }
    }
    const QString answer = m_model.answer();
    // A turn that brought no text is not added to the conversation.
    if (!answer.isEmpty()) {
        QList<OverlayTurn> conversation = m_model.overlayConversation();
        conversation.append(OverlayTurn(shownQuestion, answer));
        m_model.setOverlayConversation(std::move(conversation));
    }
    // Right for a manual request; the callers that handle a check set the question it found
    // straight afterwards.
    m_model.setAnswerQuestion(m_model.prompt());
    m_model.setAnswer(QString());
    m_model.setAnswerTurnID(QUuid::createUuid());
}

// Starts a check if the state allows one. A requested check, from answerNow(), also runs with
// automatic help off, while paused, with a typed prompt or past the check limit. It still needs
// live mode, both sources and no answer in progress.
void Assistance::checkAutomaticHelp(bool requested)
{
    if (m_model.recoveringComputerAudio())
        return;
    if (!requested && !m_model.automaticHelp())
        return;
    if (m_model.mode() != QStringLiteral("live"))
        return;
    const SessionPhase phase = m_model.phase();
    if (phase != SessionPhase::listening && !(requested && phase == SessionPhase::paused))
        return;
    if (!m_model.microphone() || !m_model.systemAudio() || m_model.busy())
        return;
    if (!requested && !isBlank(m_model.prompt()))
        return;
    const std::optional<SessionRecord> current = m_model.current();
    // The pending id blocks a second check until the first has ended or been cancelled.
    if (m_automaticRequestID || !current)
        return;
    // Nine checks so far let another through; ten stop the automatic ones until the next session.
    if (!requested && m_automaticPolicy.checks() >= automaticCheckLimit) {
        setAutomaticStatus(
            QStringLiteral("Automatic check limit reached. You can still ask manually."));
        return;
    }
    // Same session and same revision as the last answered check means nothing new was said, so no
    // second request goes out. A waiting user is told where the answer is, and the wait ends.
    if (m_answeredTranscriptSession == current->id
        && m_answeredTranscriptRevision == current->transcript.revision()) {
        if (requested) {
            m_pendingAnswerNow = false;
            m_model.setListeningMessage(
                m_model.t(QStringLiteral("The latest answer is already shown below."),
                          QStringLiteral("الإجابة الأخيرة معروضة أدناه.")));
        }
        return;
    }

    const double now = m_model.clock().uptime();
    const QList<TranscriptSegment> &segments = current->transcript.segments();
    // A requested check goes by the segments alone; an automatic one also weighs the time and the
    // last activity.
    const std::optional<TranscriptSegment> candidate = requested
        ? AutomaticHelpPolicy::requestedCandidate(segments)
        : m_automaticPolicy.candidate(segments, now, m_lastConversationActivity);
    // The pending flag is left set here, so tick() or waitForAnswerNow() can try again until the
    // deadline.
    if (!candidate) {
        if (requested)
            m_model.setListeningMessage(m_model.t(QStringLiteral("Still listening for a question…"),
                                                  QStringLiteral("ما زلت أستمع لسؤال…")));
        return;
    }
    if (!requested)
        m_automaticPolicy.claim(*candidate, now);

    // The wait ends once a check starts, and it does not resume if that check finds no question.
    if (requested)
        m_pendingAnswerNow = false;
    m_model.setAnswerCheckInProgress(requested);
    if (requested)
        m_model.setListeningMessage(m_model.t(QStringLiteral("Checking the latest question…"),
                                              QStringLiteral("جارٍ فحص السؤال الأخير…")));
    // Records what the check is based on, so that replies arriving later can be compared with the
    // model as it is then.
    AutomaticCheck check;
    check.requestID = QUuid::createUuid();
    check.recordID = current->id;
    check.revision = current->transcript.revision();
    check.candidate = *candidate;
    check.requested = requested;
    // Set before the coroutine starts, since previews and results count only for the pending id.
    m_automaticRequestID = check.requestID;
    setAutomaticStatus(QStringLiteral("Checking whether an answer is needed…"));
    check.sent = AnswerContext::recentFinals(
        current->transcript, requested ? requestedWindowMS : automaticWindowMS, sentLimit);
    // The prompt and the snapshot are left out on purpose: a check judges the speech alone.
    QJsonObject context
        = AnswerContext::build(m_model.locale(), QStringLiteral("answer"), QString(),
                               m_model.profile(), check.sent, std::nullopt);
    auto cancellation = std::make_shared<CancellationToken>();
    m_automaticTask = cancellation;
    runAutomaticCheck(m_lifetime.guard(), std::move(check), std::move(context),
                      std::move(cancellation));
}

QCoro::Task<> Assistance::runAutomaticCheck(OwnerGuard<Assistance> owner, AutomaticCheck check,
                                            QJsonObject context,
                                            std::shared_ptr<CancellationToken> cancellation)
{
    // The handler owns copies of the check and the token, so it does not depend on this
    // coroutine's variables.
    AuthPort::Preview preview = [owner, check, cancellation](const AnswerCheckResult &interim) {
        owner.with([&](Assistance &self) { self.showPreview(check, interim, *cancellation); });
    };
    std::optional<QCoro::Task<std::expected<AnswerCheckResult, QString>>> stream;
    owner.with([&](Assistance &self) {
        stream.emplace(self.m_model.auth().checkAnswer(
            check.requestID, check.recordID, check.candidate.id, check.requested,
            std::move(context), std::move(preview), cancellation));
    });
    // The owner ended before the request was made, so there is nobody to report to.
    if (!stream)
        co_return;
    const std::expected<AnswerCheckResult, QString> result = co_await std::move(*stream);
    // The token is read after the wait, so a check cancelled while the stream ran is treated as
    // cancelled even if a good result came back.
    owner.with([&](Assistance &self) {
        if (result)
            self.finishAutomaticCheck(check, *result, cancellation->cancelled());
        else
            self.failAutomaticCheck(check, result.error(), cancellation->cancelled());
    });
}

void Assistance::showPreview(const AutomaticCheck &check, const AnswerCheckResult &preview,
                             const CancellationToken &cancellation)
{
    if (m_automaticRequestID != check.requestID || cancellation.cancelled())
        return;
    const std::optional<SessionRecord> current = m_model.current();
    if (!current || current->id != check.recordID)
        return;
    // New speech makes an automatic preview outdated; a requested one may still be shown.
    if (!check.requested && current->transcript.revision() != check.revision)
        return;
    if (m_model.busy() || (!check.requested && !isBlank(m_model.prompt())))
        return;
    // The draft on screen gives way only to a suggestion that has text and cites at least one of
    // the segments sent.
    if (preview.decision != QStringLiteral("suggest") || preview.answer.isEmpty()
        || !citesAny(preview.sourceIDs, check.sent))
        return;
    // The first preview saves the draft before beginOverlayAnswer() empties it. Later previews
    // skip this, so the backup keeps the state from before the check and not an earlier preview.
    if (!m_automaticBackup) {
        m_automaticBackup
            = AutomaticBackup { m_model.answer(), m_model.answerQuestion(), m_model.answerTurnID(),
                                m_model.overlayConversation() };
        beginOverlayAnswer(preview.question);
        m_model.setAnswerCollapsed(false);
    }
    m_model.setAnswerQuestion(preview.question);
    // Replaces the text, unlike the pieces of a manual request, which are appended.
    m_model.setAnswer(preview.answer);
    setAutomaticAnswerStreaming(true);
    m_model.setListeningMessage(QString());
}

void Assistance::finishAutomaticCheck(const AutomaticCheck &check, const AnswerCheckResult &result,
                                      bool cancelled)
{
    const SessionPhase phase = m_model.phase();
    const std::optional<SessionRecord> current = m_model.current();
    // Tests the starting conditions again, as they may have changed while the backend worked. As
    // at the start, a requested check is let off the help switch, the typed prompt and the
    // listening-only rule, and here also the unchanged revision.
    const bool stillWanted = !cancelled && m_automaticRequestID == check.requestID
        && (check.requested || m_model.automaticHelp())
        && (phase == SessionPhase::listening || (check.requested && phase == SessionPhase::paused))
        && current && current->id == check.recordID
        && (check.requested || current->transcript.revision() == check.revision) && !m_model.busy()
        && (check.requested || isBlank(m_model.prompt()));
    if (!stillWanted) {
        endAutomaticCheck(check.requestID);
        return;
    }
    // An automatic check was made for one segment and has to cite it; a requested one may cite any
    // segment sent. With A and B sent and B the candidate, a result citing only A passes only if
    // requested.
    const bool sourcesMatch = check.requested ? citesAny(result.sourceIDs, check.sent)
                                              : result.sourceIDs.contains(check.candidate.id);
    if (result.decision == QStringLiteral("suggest") && sourcesMatch && !result.answer.isEmpty()) {
        // With a backup, a preview has already opened the turn; opening it again could file the
        // preview as a turn of its own.
        if (!m_automaticBackup)
            beginOverlayAnswer(result.question);
        // Dropping the backup is what accepts the answer: endAutomaticCheck() below would
        // otherwise put the old draft back over it.
        m_automaticBackup.reset();
        setAutomaticAnswerStreaming(false);
        m_model.setAnswerQuestion(result.question);
        m_model.setAnswer(result.answer);
        m_model.setAnswerCollapsed(false);
        m_answeredTranscriptSession = check.recordID;
        // The revision that was sent, not the current one: if speech arrived during a requested
        // check, the transcript counts as new and can be checked again.
        m_answeredTranscriptRevision = check.revision;
        m_automaticPolicy.dismiss(check.candidate);
        if (m_model.current()) {
            keepSuggestion(result.answer);
            m_model.persistCurrent();
        }
        m_model.showOverlay(false);
        setAutomaticStatus(QStringLiteral("Suggested draft — use your own words"));
        m_model.setListeningMessage(QString());
    } else {
        // A preview may have been on screen although the final result says no, so the earlier
        // draft returns.
        restoreAutomaticDraft();
        setAutomaticStatus(QStringLiteral("Listening — no answer needed yet"));
        if (check.requested)
            m_model.setListeningMessage(m_model.t(
                QStringLiteral("I couldn’t identify a clear unanswered question. Repeat it closer "
                               "to the microphone, or type it above."),
                QStringLiteral("لم أتمكن من تحديد سؤال واضح يحتاج إجابة. أعده بالقرب من "
                               "الميكروفون أو اكتبه أعلاه.")));
    }
    endAutomaticCheck(check.requestID);
}

void Assistance::failAutomaticCheck(const AutomaticCheck &check, const QString &description,
                                    bool cancelled)
{
    // Switching automatic help off keeps the following ticks from repeating a request that fails.
    // A cancelled or replaced check changes no setting and shows no error.
    if (!cancelled && m_automaticRequestID == check.requestID) {
        restoreAutomaticDraft();
        m_model.setAutomaticHelp(false);
        m_model.setError(description);
        m_model.setListeningMessage(description);
    }
    endAutomaticCheck(check.requestID);
}

void Assistance::endAutomaticCheck(const QUuid &requestID)
{
    // A late check must not clear the state of the one that followed it. For the pending one, the
    // restore below does nothing after an accepted answer, whose backup is already gone.
    if (m_automaticRequestID != requestID)
        return;
    restoreAutomaticDraft();
    m_automaticRequestID.reset();
    m_automaticTask.reset();
    m_model.setAnswerCheckInProgress(false);
}

// Stops the pending check and returns its deletion, which a caller may await to order its own
// request or ignore. Gives nullopt when no check was pending.
std::optional<QCoro::Task<>> Assistance::cancelAutomaticHelp()
{
    if (const auto task = std::exchange(m_automaticTask, nullptr))
        task->cancel();
    restoreAutomaticDraft();
    // Speech asks for this many times a second, mostly with nothing pending:
    // an unchanged value is not assigned, as the panel redoes what it shows.
    const bool wasRequested = m_model.answerCheckInProgress();
    if (wasRequested)
        m_model.setAnswerCheckInProgress(false);
    if (!m_automaticRequestID)
        return std::nullopt;
    // Taking the id out makes the cancelled check's late previews and result fail their id test.
    const QUuid requestID = *std::exchange(m_automaticRequestID, std::nullopt);
    // A lost check is explained only to a user who asked for it and is waiting.
    if (wasRequested)
        m_model.setListeningMessage(
            m_model.t(QStringLiteral("Conversation changed — press Answer now again."),
                      QStringLiteral("تغيّر الحوار — اضغط أجب الآن مجددًا.")));
    setAutomaticStatus(QStringLiteral("Listening — waiting for the next question"));
    return dropRequest(&m_model.auth(), requestID);
}

void Assistance::restoreAutomaticDraft()
{
    // The exchange empties the backup, so a second call cannot put an old draft over a later
    // answer.
    if (const auto backup = std::exchange(m_automaticBackup, std::nullopt)) {
        m_model.setAnswer(backup->answer);
        m_model.setAnswerQuestion(backup->question);
        m_model.setAnswerTurnID(backup->turnID);
        m_model.setOverlayConversation(backup->conversation);
    }
    // The setter emits its signal even for an unchanged value, so it is called only on a change.
    if (m_automaticAnswerStreaming)
        setAutomaticAnswerStreaming(false);
}

void Assistance::answerNow()
{
    // A requested check already under way serves this press too.
    if (m_model.answerCheckInProgress())
        return;
    // A pending automatic check would make checkAutomaticHelp() return early, so it is stopped
    // first.
    m_model.cancelAutomaticHelp();
    // The flag and the message are set before the check is tried, because a check that starts
    // clears the flag and replaces the message. The other order would leave a wait behind.
    awaitQuestion(m_model.clock().uptime() + answerNowWait);
    m_model.setListeningMessage(m_model.t(QStringLiteral("Waiting for the question to finish…"),
                                          QStringLiteral("أنتظر اكتمال السؤال…")));
    m_model.checkAutomaticHelp(true);
    if (m_pendingAnswerTask)
        m_pendingAnswerTask->cancel();
    // While paused, a coroutine does the retrying. Otherwise that is left to tick(), which passes
    // the pending flag on.
    if (m_model.phase() == SessionPhase::paused) {
        m_pendingAnswerTask = std::make_shared<CancellationToken>();
        waitForAnswerNow(m_lifetime.guard(), m_pendingAnswerTask);
    }
}

void Assistance::awaitQuestion(double deadline)
{
    m_pendingAnswerNow = true;
    m_answerNowDeadline = deadline;
}

QCoro::Task<> Assistance::waitForAnswerNow(OwnerGuard<Assistance> owner,
                                           std::shared_ptr<CancellationToken> cancellation)
{
    while (true) {
        // Asked again each round: a check that started, a resumed session or a cancelled token
        // ends the loop. An empty result means the owner is gone, a null clock that the wait is
        // over.
        const auto clock = owner.with([&](Assistance &self) -> Clock * {
            if (cancellation->cancelled() || !self.m_pendingAnswerNow
                || self.m_model.phase() != SessionPhase::paused)
                return nullptr;
            return &self.m_model.clock();
        });
        if (!clock || !*clock)
            co_return;
        auto sleep = (*clock)->sleep(answerNowRetry);
        co_await std::move(sleep);
        if (cancellation->cancelled())
            co_return;
        // Goes through the guard again, as the owner may have ended during the sleep.
        const auto retried = owner.with([](Assistance &self) { return self.retryAnswerNow(); });
        if (!retried || !*retried)
            co_return;
    }
}

bool Assistance::retryAnswerNow()
{
    // The deadline comes before the try: pressed at uptime 100, the wait ends at the first retry
    // at or after 115. Returning false stops the loop.
    if (m_model.clock().uptime() >= m_answerNowDeadline) {
        m_pendingAnswerNow = false;
        m_model.setListeningMessage(m_model.t(QStringLiteral("No unanswered question right now."),
                                              QStringLiteral("لا يوجد سؤال يحتاج إجابة الآن.")));
        return false;
    }
    m_model.checkAutomaticHelp(true);
    return true;
}

void Assistance::cancelPendingAnswer()
{
    // Clearing the flag stops the retries made by tick(); cancelling the token stops the paused
    // loop.
    m_pendingAnswerNow = false;
    if (m_pendingAnswerTask)
        std::exchange(m_pendingAnswerTask, nullptr)->cancel();
}

void Assistance::sessionStarted(double now)
{
    // A fresh policy forgets the earlier session's checks. The answered revision needs no reset,
    // as it is stored with its session id.
    m_automaticPolicy = AutomaticHelpPolicy();
    m_lastConversationActivity = now;
}

void Assistance::tick(double now)
{
    // At the deadline this tick only ends the wait and says so. Before it, the pending flag turns
    // the check into a requested one; without a wait it is an automatic one.
    if (m_pendingAnswerNow && now >= m_answerNowDeadline) {
        m_pendingAnswerNow = false;
        m_model.setListeningMessage(m_model.t(QStringLiteral("No completed question heard yet."),
                                              QStringLiteral("لم أسمع سؤالًا مكتملًا بعد.")));
    } else {
        m_model.checkAutomaticHelp(m_pendingAnswerNow);
    }
}

QString Assistance::automaticHelpStatus() const
{
    // The first obstacle found decides the text, in the order switch, mode, sources, phase.
    if (!m_model.automaticHelp())
        return m_model.t(QStringLiteral("Automatic help is off"),
                         QStringLiteral("المساعدة التلقائية غير مفعلة"));
    if (m_model.mode() != QStringLiteral("live"))
        return m_model.t(QStringLiteral("Choose Live interview in Prepare"),
                         QStringLiteral("اختر المقابلة المباشرة في التحضير"));
    if (!m_model.microphone() || !m_model.systemAudio())
        return m_model.t(QStringLiteral("Select your microphone and meeting audio"),
                         QStringLiteral("اختر الميكروفون وصوت الاجتماع"));
    switch (m_model.phase()) {
    case SessionPhase::starting:
    case SessionPhase::reconnecting:
        return m_model.t(QStringLiteral("Connecting — please wait"),
                         QStringLiteral("جارٍ الاتصال — يرجى الانتظار"));
    case SessionPhase::listening:
        // The stored status appears only here, so a value set in another phase stays hidden until
        // the session listens.
        return m_automaticStatus;
    case SessionPhase::paused:
        return m_model.t(QStringLiteral("Paused — no audio is being captured"),
                         QStringLiteral("متوقف مؤقتًا — لا يتم التقاط الصوت"));
    case SessionPhase::stopping:
    case SessionPhase::finalizing:
        return m_model.t(QStringLiteral("Finishing your session"),
                         QStringLiteral("جارٍ إنهاء الجلسة"));
    case SessionPhase::idle:
    case SessionPhase::completed:
    case SessionPhase::failed:
        break;
    }
    return m_model.t(QStringLiteral("Ready — press Start in Prepare"),
                     QStringLiteral("جاهز — اضغط بدء في التحضير"));
}

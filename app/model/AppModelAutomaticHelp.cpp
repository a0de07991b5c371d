/*
 * Asks the backend whether the live conversation holds a question that needs an answer, and shows
 * the result in the overlay. checkAutomaticHelp starts a check, by itself or on request; previews
 * may arrive while it runs, and it ends by finishing, failing or being cancelled.
 * m_automaticRequestID names the one current check, and replies for another ID change nothing.
 * Previews overwrite the visible answer, so the earlier state waits in m_automaticBackup until the
 * result is accepted or the draft is restored. While paused, answerNow keeps retrying until a
 * deadline.
 */
#include "AppModel.h"

#include "AnswerContext.h"

#include "UuidText.h"

#include "async/Clock.h"

namespace {

// Transcript windows in milliseconds: 3 minutes for an automatic check, 15 minutes for a requested
// one.
constexpr qint64 automaticWindowMS = 180'000;
constexpr qint64 requestedWindowMS = 900'000;
constexpr qsizetype sentLimit = 300;
constexpr qint64 automaticCheckLimit = 10;
// A wait of 15 with a retry every 0.5 allows about 30 tries before giving up.
constexpr double answerNowWait = 15;
constexpr double answerNowRetry = 0.5;

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// True if at least one sent segment is among the sources; an empty list on either side gives
// false.
bool citesAny(const QList<QUuid> &sources, const QList<TranscriptSegment> &sent)
{
    for (const TranscriptSegment &segment : sent) {
        if (sources.contains(segment.id))
            return true;
    }
    return false;
}

QString assistPath(const QUuid &requestID)
{
    return QStringLiteral("/v1/assist/") + uuidText(requestID);
}

QByteArray deleteMethod()
{
    return QByteArrayLiteral("DELETE");
}

// Takes the port and not the model, so it touches no model state after the wait; the port must
// stay valid until the request ends. QCoro tasks start at once, so the request goes out even when
// the caller discards the task.
QCoro::Task<> dropCheck(AuthPort *auth, QUuid requestID)
{
    auto request = auth->request(assistPath(requestID), std::nullopt, deleteMethod());
    co_await std::move(request);
}

} // namespace

// Starts a check if all conditions hold. Both kinds need live mode, both sources, a current record
// and no other check under way. An automatic check also needs the feature switched on, an empty
// prompt, the listening phase and a count below the limit. A requested check skips those and may
// run while paused.
void AppModel::checkAutomaticHelp(bool requested)
{
    if (m_recoveringComputerAudio)
        return;
    if (!requested && !m_automaticHelp)
        return;
    if (m_mode != QStringLiteral("live"))
        return;
    if (m_phase != SessionPhase::listening && !(requested && m_phase == SessionPhase::paused))
        return;
    if (!m_microphone || !m_systemAudio || m_busy)
        return;
    if (!requested && !isBlank(m_prompt))
        return;
    if (m_automaticRequestID || !m_current)
        return;
    // A count of 9 still lets an automatic check through; a count of 10 stops it.
    if (!requested && m_automaticPolicy.checks() >= automaticCheckLimit) {
        setAutomaticStatus(
            QStringLiteral("Automatic check limit reached. You can still ask manually."));
        return;
    }
    // The transcript hasn't changed since the last accepted answer, so another check would cover
    // the same words. For a request, clearing the pending flag also ends the paused retry loop.
    if (m_answeredTranscriptSession == m_current->id
        && m_answeredTranscriptRevision == m_current->transcript.revision()) {
        if (requested) {
            m_pendingAnswerNow = false;
            setListeningMessage(t(QStringLiteral("The latest answer is already shown below."),
                                  QStringLiteral("الإجابة الأخيرة معروضة أدناه.")));
        }
        return;
    }

    const double now = m_clock.uptime();
    const QList<TranscriptSegment> &segments = m_current->transcript.segments();
    const std::optional<TranscriptSegment> candidate = requested
        ? AutomaticHelpPolicy::requestedCandidate(segments)
        : m_automaticPolicy.candidate(segments, now, m_lastConversationActivity);
    // The pending flag stays set when a request finds no candidate, so the retry loop can try
    // again.
    if (!candidate) {
        if (requested)
            setListeningMessage(t(QStringLiteral("Still listening for a question…"),
                                  QStringLiteral("ما زلت أستمع لسؤال…")));
        return;
    }
    if (!requested)
        m_automaticPolicy.claim(*candidate, now);

    if (requested)
        m_pendingAnswerNow = false;
    setAnswerCheckInProgress(requested);
    if (requested)
        setListeningMessage(t(QStringLiteral("Checking the latest question…"),
                              QStringLiteral("جارٍ فحص السؤال الأخير…")));
    // Records what the check was based on, so that replies can be compared with the state at the
    // time they arrive.
    AutomaticCheck check;
    check.requestID = QUuid::createUuid();
    check.recordID = m_current->id;
    check.revision = m_current->transcript.revision();
    check.candidate = *candidate;
    check.requested = requested;
    m_automaticRequestID = check.requestID;
    setAutomaticStatus(QStringLiteral("Checking whether an answer is needed…"));
    // The sent segments are kept to test later whether the reply cites something it was given.
    check.sent = AnswerContext::recentFinals(
        m_current->transcript, requested ? requestedWindowMS : automaticWindowMS, sentLimit);
    QJsonObject context = AnswerContext::build(m_locale, QStringLiteral("answer"), QString(),
                                               m_profile, check.sent, std::nullopt);
    // Shared by the model and the coroutine: the model can cancel through its copy, and the
    // coroutine can still read the token after the model has let go of it.
    auto cancellation = std::make_shared<CancellationToken>();
    m_automaticTask = cancellation;
    runAutomaticCheck(m_lifetime.guard(), std::move(check), std::move(context),
                      std::move(cancellation));
}

// Parameters are taken by value so that they live across the wait. The model is reached only
// through owner, which skips the call when the model is gone.
QCoro::Task<> AppModel::runAutomaticCheck(OwnerGuard<AppModel> owner, AutomaticCheck check,
                                          QJsonObject context,
                                          std::shared_ptr<CancellationToken> cancellation)
{
    AuthPort::Preview preview = [owner, check, cancellation](const AnswerCheckResult &interim) {
        owner.with([&](AppModel &self) { self.showPreview(check, interim, *cancellation); });
    };
    std::optional<QCoro::Task<std::expected<AnswerCheckResult, QString>>> stream;
    owner.with([&](AppModel &self) {
        stream.emplace(self.m_auth->checkAnswer(check.requestID, check.recordID, check.candidate.id,
                                                check.requested, std::move(context),
                                                std::move(preview), cancellation));
    });
    // Still empty if the model was already gone, so there is nothing to wait for.
    if (!stream)
        co_return;
    const std::expected<AnswerCheckResult, QString> result = co_await std::move(*stream);
    owner.with([&](AppModel &self) {
        if (result)
            self.finishAutomaticCheck(check, *result, cancellation->cancelled());
        else
            self.failAutomaticCheck(check, result.error(), cancellation->cancelled());
    });
}

void AppModel::showPreview(const AutomaticCheck &check, const AnswerCheckResult &preview,
                           const CancellationToken &cancellation)
{
    if (m_automaticRequestID != check.requestID || cancellation.cancelled())
        return;
    if (!m_current || m_current->id != check.recordID)
        return;
    // An automatic preview is dropped once the transcript has moved on; a requested one is still
    // shown.
    if (!check.requested && m_current->transcript.revision() != check.revision)
        return;
    if (m_busy || (!check.requested && !isBlank(m_prompt)))
        return;
    if (preview.decision != QStringLiteral("suggest") || preview.answer.isEmpty()
        || !citesAny(preview.sourceIDs, check.sent))
        return;
    // Only the first preview takes the backup; a later one would save preview text as if it were
    // the user's earlier answer. It must come before beginOverlayAnswer, which changes the answer,
    // question and possibly the turn and history.
    if (!m_automaticBackup) {
        m_automaticBackup
            = AutomaticBackup { m_answer, m_answerQuestion, m_answerTurnID, m_overlayConversation };
        beginOverlayAnswer(preview.question);
        setAnswerCollapsed(false);
    }
    setAnswerQuestion(preview.question);
    setAnswer(preview.answer);
    setAutomaticAnswerStreaming(true);
    setListeningMessage(QString());
}

void AppModel::finishAutomaticCheck(const AutomaticCheck &check, const AnswerCheckResult &result,
                                    bool cancelled)
{
    // Conditions are tested again because they may have changed during the wait. If the check was
    // sent at revision 7 and the transcript is now at 8, an automatic result is dropped but a
    // requested one can still be used.
    const bool current = !cancelled && m_automaticRequestID == check.requestID
        && (check.requested || m_automaticHelp)
        && (m_phase == SessionPhase::listening
            || (check.requested && m_phase == SessionPhase::paused))
        && m_current && m_current->id == check.recordID
        && (check.requested || m_current->transcript.revision() == check.revision) && !m_busy
        && (check.requested || isBlank(m_prompt));
    if (!current) {
        endAutomaticCheck(check.requestID);
        return;
    }
    // An automatic answer must cite the very segment that triggered it; a requested one may cite
    // any segment sent.
    const bool sourcesMatch = check.requested ? citesAny(result.sourceIDs, check.sent)
                                              : result.sourceIDs.contains(check.candidate.id);
    if (result.decision == QStringLiteral("suggest") && sourcesMatch && !result.answer.isEmpty()) {
        // With a backup present, a preview has already opened the turn. Opening it again could
        // push the preview text into the history as a finished answer.
        if (!m_automaticBackup)
            beginOverlayAnswer(result.question);
        // Accepts the answer. endAutomaticCheck below restores any backup still held, which would
        // replace the new answer with the old one.
        m_automaticBackup.reset();
        setAutomaticAnswerStreaming(false);
        setAnswerQuestion(result.question);
        setAnswer(result.answer);
        setAnswerCollapsed(false);
        m_answeredTranscriptSession = check.recordID;
        // This is the revision at sending, so words added during a requested check still allow a
        // new one.
        m_answeredTranscriptRevision = check.revision;
        m_automaticPolicy.dismiss(check.candidate);
        if (m_current) {
            SessionRecord record = *m_current;
            QStringList saved = record.savedSuggestions.value_or(QStringList());
            saved.append(result.answer);
            record.savedSuggestions = saved;
            setCurrent(std::move(record));
            persistCurrent();
        }
        if (m_overlay)
            m_overlay->show(false);
        setAutomaticStatus(QStringLiteral("Suggested draft — use your own words"));
        setListeningMessage(QString());
    } else {
        restoreAutomaticDraft();
        setAutomaticStatus(QStringLiteral("Listening — no answer needed yet"));
        if (check.requested)
            setListeningMessage(t(
                QStringLiteral("I couldn’t identify a clear unanswered question. Repeat it closer "
                               "to the microphone, or type it above."),
                QStringLiteral("لم أتمكن من تحديد سؤال واضح يحتاج إجابة. أعده بالقرب من "
                               "الميكروفون أو اكتبه أعلاه.")));
    }
    endAutomaticCheck(check.requestID);
}

// A failure of the current check switches automatic help off and shows the error. A cancelled or
// outdated check fails silently.
void AppModel::failAutomaticCheck(const AutomaticCheck &check, const QString &description,
                                  bool cancelled)
{
    if (!cancelled && m_automaticRequestID == check.requestID) {
        restoreAutomaticDraft();
        setAutomaticHelp(false);
        setError(description);
        setListeningMessage(description);
    }
    endAutomaticCheck(check.requestID);
}

// A late reply for an old ID returns early, so it can't clear the state of a newer check.
void AppModel::endAutomaticCheck(const QUuid &requestID)
{
    if (m_automaticRequestID != requestID)
        return;
    restoreAutomaticDraft();
    m_automaticRequestID.reset();
    m_automaticTask.reset();
    setAnswerCheckInProgress(false);
}

// Cancels the token first, so replies that still arrive are ignored, then restores the draft. It
// returns the backend deletion only if a check was current; otherwise there is nothing to delete.
std::optional<QCoro::Task<>> AppModel::cancelAutomaticHelp()
{
    if (const auto task = std::exchange(m_automaticTask, nullptr))
        task->cancel();
    restoreAutomaticDraft();
    // Read before the flag is cleared, because only a requested check tells the user to press
    // again.
    const bool wasRequested = m_answerCheckInProgress;
    setAnswerCheckInProgress(false);
    if (!m_automaticRequestID)
        return std::nullopt;
    const QUuid requestID = *std::exchange(m_automaticRequestID, std::nullopt);
    if (wasRequested)
        setListeningMessage(t(QStringLiteral("Conversation changed — press Answer now again."),
                              QStringLiteral("تغيّر الحوار — اضغط أجب الآن مجددًا.")));
    setAutomaticStatus(QStringLiteral("Listening — waiting for the next question"));
    return dropCheck(m_auth.get(), requestID);
}

void AppModel::restoreAutomaticDraft()
{
    // The exchange empties the backup, so repeated calls restore it only once.
    if (const auto backup = std::exchange(m_automaticBackup, std::nullopt)) {
        setAnswer(backup->answer);
        setAnswerQuestion(backup->question);
        setAnswerTurnID(backup->turnID);
        setOverlayConversation(backup->conversation);
    }
    setAutomaticAnswerStreaming(false);
}

// Ignored while a requested check is running. An automatic check is cancelled first, since only
// one may be current.
void AppModel::answerNow()
{
    if (m_answerCheckInProgress)
        return;
    cancelAutomaticHelp();
    // Set before the check, which clears it on finding a candidate or an answer already shown.
    m_pendingAnswerNow = true;
    m_answerNowDeadline = m_clock.uptime() + answerNowWait;
    setListeningMessage(t(QStringLiteral("Waiting for the question to finish…"),
                          QStringLiteral("أنتظر اكتمال السؤال…")));
    checkAutomaticHelp(true);
    // Stops an earlier retry loop before its token is replaced, so two loops don't poll side by
    // side.
    if (m_pendingAnswerTask)
        m_pendingAnswerTask->cancel();
    if (m_phase == SessionPhase::paused) {
        m_pendingAnswerTask = std::make_shared<CancellationToken>();
        waitForAnswerNow(m_lifetime.guard(), m_pendingAnswerTask);
    }
}

QCoro::Task<> AppModel::waitForAnswerNow(OwnerGuard<AppModel> owner,
                                         std::shared_ptr<CancellationToken> cancellation)
{
    while (true) {
        const auto clock = owner.with([&](AppModel &self) -> Clock * {
            if (cancellation->cancelled() || !self.m_pendingAnswerNow
                || self.m_phase != SessionPhase::paused)
                return nullptr;
            return &self.m_clock;
        });
        // The outer value is empty when the model is gone; the inner pointer is null when waiting
        // should stop.
        if (!clock || !*clock)
            co_return;
        auto sleep = (*clock)->sleep(answerNowRetry);
        co_await std::move(sleep);
        if (cancellation->cancelled())
            co_return;
        const auto retried = owner.with([](AppModel &self) { return self.retryAnswerNow(); });
        if (!retried || !*retried)
            co_return;
    }
}

// Returns whether the loop should go on. Pressed at uptime 100, the deadline is 115: a try at
// 114.5 still runs, one at 115 gives up. True doesn't mean a check started; the loop's next pass
// looks at the pending flag.
bool AppModel::retryAnswerNow()
{
    if (m_clock.uptime() >= m_answerNowDeadline) {
        m_pendingAnswerNow = false;
        setListeningMessage(t(QStringLiteral("No unanswered question right now."),
                              QStringLiteral("لا يوجد سؤال يحتاج إجابة الآن.")));
        return false;
    }
    checkAutomaticHelp(true);
    return true;
}

// The first obstacle found decides the text, so a wrong mode hides a missing source, and both hide
// the phase. The status set by the checks appears only while listening.
QString AppModel::automaticHelpStatus() const
{
    if (!m_automaticHelp)
        return t(QStringLiteral("Automatic help is off"),
                 QStringLiteral("المساعدة التلقائية غير مفعلة"));
    if (m_mode != QStringLiteral("live"))
        return t(QStringLiteral("Choose Live interview in Prepare"),
                 QStringLiteral("اختر المقابلة المباشرة في التحضير"));
    if (!m_microphone || !m_systemAudio)
        return t(QStringLiteral("Select your microphone and meeting audio"),
                 QStringLiteral("اختر الميكروفون وصوت الاجتماع"));
    switch (m_phase) {
    case SessionPhase::starting:
    case SessionPhase::reconnecting:
        return t(QStringLiteral("Connecting — please wait"),
                 QStringLiteral("جارٍ الاتصال — يرجى الانتظار"));
    case SessionPhase::listening:
        return m_automaticStatus;
    case SessionPhase::paused:
        return t(QStringLiteral("Paused — no audio is being captured"),
                 QStringLiteral("متوقف مؤقتًا — لا يتم التقاط الصوت"));
    case SessionPhase::stopping:
    case SessionPhase::finalizing:
        return t(QStringLiteral("Finishing your session"), QStringLiteral("جارٍ إنهاء الجلسة"));
    case SessionPhase::idle:
    case SessionPhase::completed:
    case SessionPhase::failed:
        break;
    }
    return t(QStringLiteral("Ready — press Start in Prepare"),
             QStringLiteral("جاهز — اضغط بدء في التحضير"));
}

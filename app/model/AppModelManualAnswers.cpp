/*
 * Turns a call for help into one streamed answer. The composer, ask and practice settle what is
 * wanted and lead to requestAnswer, which replaces the request in flight, gathers context and
 * starts runAnswerRequest. Pieces collect in m_answer until finishAnswerRequest saves the text or
 * marks it incomplete. m_requestID ties these steps together: pieces and outcomes with another ID
 * are ignored, so a replaced request cannot disturb its successor.
 */
#include "AppModel.h"

#include "AnswerContext.h"

#include "UuidText.h"

namespace {

// The last five minutes of final speech, by end time.
constexpr qint64 manualWindowMS = 300'000;
// The longest answer kept: a stream that goes past it ends incomplete, as
// one whose line is too long does.
constexpr qsizetype answerLimit = 1'000'000;

QString responseIncomplete()
{
    return QStringLiteral("Response incomplete.");
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString assistPath(const QUuid &requestID)
{
    return QStringLiteral("/v1/assist/") + uuidText(requestID);
}

QByteArray deleteMethod()
{
    return QByteArrayLiteral("DELETE");
}

} // namespace

void AppModel::submitComposer()
{
    // With the tutorial visible no real question is asked, even when no handler is set.
    if (m_tutorialVisible) {
        if (onTutorialShortcut)
            onTutorialShortcut(ShortcutAction::ask);
        return;
    }
    ask();
}

void AppModel::ask()
{
    // Read once, so that the live branch and the choice of action below agree.
    const bool snapshot = m_screen->snapshotHeld();
    if (m_mode == QStringLiteral("live")
        && (m_phase == SessionPhase::listening || m_phase == SessionPhase::paused)
        && isBlank(m_prompt) && !snapshot) {
        answerNow();
        return;
    }
    // Tested before setTutorialDemo clears the flag. Without a demo, a request under way keeps its
    // busy state.
    if (m_tutorialDemo)
        setBusy(false);
    setTutorialDemo(false);
    if (demoTask)
        demoTask->cancel();
    setAnswerCollapsed(false);

    // One final segment is enough here, whatever its age; requestAnswer narrows them to
    // manualWindowMS.
    const bool transcript = m_current && !m_current->transcript.finals().isEmpty();
    if (!isBlank(m_prompt) || snapshot || transcript) {
        requestAnswer(snapshot ? QStringLiteral("screen") : QStringLiteral("answer"));
        return;
    }
    setPage(QStringLiteral("sources"));
    if (openLibrary)
        openLibrary();
    setNotice(t(QStringLiteral("Choose context or type a question."),
                QStringLiteral("اختر سياقًا أو اكتب سؤالًا.")));
}

void AppModel::practice()
{
    // setCurrent below would replace the record of the running session.
    if (isActive(m_phase))
        return;
    // A practice record already open is continued; an example is never reused.
    if (!m_current || m_current->mode != QStringLiteral("practice") || m_current->isExample) {
        const QString title
            = m_profile.role.isEmpty() ? QStringLiteral("Practice interview") : m_profile.role;
        setCurrent(
            SessionRecord(title, QStringLiteral("practice"), QDateTime::currentDateTimeUtc()));
    }
    // requestAnswer takes its question from m_prompt, so this overwrites whatever was typed.
    setPrompt(t(QStringLiteral("Ask me one interview question for my target role. Label it AI "
                               "interviewer. Do not provide a candidate answer."),
                QStringLiteral("اسألني سؤال مقابلة واحدًا للدور المستهدف مع توضيح أنه محاور "
                               "بالذكاء الاصطناعي. لا تقدم إجابة مرشح.")));
    requestAnswer(QStringLiteral("practice"));
}

void AppModel::cancelAnswer()
{
    if (demoTask)
        demoTask->cancel();
    // Both members are emptied before the cancel, so a late outcome fails the ID test in
    // finishAnswerRequest. The cleanup is therefore repeated here, and the text received so far
    // stays without an incomplete mark.
    const std::optional<QUuid> taken = std::exchange(m_requestID, std::nullopt);
    if (const auto task = std::exchange(m_requestTask, nullptr))
        task->cancel();
    setBusy(false);
    m_screen->clear();
    if (taken && m_auth->signedIn())
        dropAnswerRequest(m_auth.get(), *taken);
}

void AppModel::requestAnswer(const QString &action)
{
    std::optional<QCoro::Task<>> automaticDrop = cancelAutomaticHelp();

    if (m_current) {
        const QList<TranscriptSegment> &segments = m_current->transcript.segments();
        // Finds the segment that ends last, not the last in the list: ends of 4000, 9000 and 7000
        // pick the second. On a tie the earlier entry stays.
        const TranscriptSegment *latest = nullptr;
        for (const TranscriptSegment &segment : segments) {
            if (!latest || segment.endMS > latest->endMS)
                latest = &segment;
        }
        if (latest && latest->track == Track::system)
            m_automaticPolicy.dismiss(*latest);
    }

    // Tested before the running request and the prompt are touched, so a refusal leaves both as
    // they were.
    if (!m_auth->hasRealAccount()) {
        setError(
            t(QStringLiteral("Sign in to a configured backend account. No content was uploaded."),
              QStringLiteral("سجّل الدخول إلى حساب خادم مهيأ. لم يتم رفع محتوى.")));
        return;
    }

    // The old request is stopped on both sides: its token here, and the backend by a DELETE that
    // is not waited for.
    if (m_requestID) {
        if (m_requestTask)
            m_requestTask->cancel();
        dropAnswerRequest(m_auth.get(), *m_requestID);
    }
    if (demoTask)
        demoTask->cancel();
    setTutorialDemo(false);
    setAnswerCollapsed(false);

    beginOverlayAnswer(std::nullopt);

    const QUuid requestID = QUuid::createUuid();
    m_requestID = requestID;
    setBusy(true);
    setError(std::nullopt);

    const QList<TranscriptSegment> segments = m_current
        ? AnswerContext::recentFinals(m_current->transcript, manualWindowMS)
        : QList<TranscriptSegment>();
    // Must come before the prompt is cleared, since the question is read from it.
    QJsonObject context = AnswerContext::build(m_locale, action, m_prompt, m_profile, segments,
                                               m_screen->completeSnapshot());
    setPrompt(QString());

    auto cancellation = std::make_shared<CancellationToken>();
    // Stored before the call, because a QCoro task runs at once up to its first suspension.
    m_requestTask = cancellation;
    runAnswerRequest(m_lifetime.guard(), std::move(automaticDrop), requestID, std::move(context),
                     std::move(cancellation));

    if (m_overlay)
        m_overlay->show(false);
}

// The model may be destroyed during either wait, so it is reached only through the guard.
// Parameters are taken by value to live in the coroutine frame.
QCoro::Task<> AppModel::runAnswerRequest(OwnerGuard<AppModel> owner,
                                         std::optional<QCoro::Task<>> automaticDrop,
                                         QUuid requestID, QJsonObject context,
                                         std::shared_ptr<CancellationToken> cancellation)
{
    // The backend hears of the stopped check before this request arrives.
    if (automaticDrop)
        co_await std::move(*automaticDrop);

    std::optional<QCoro::Task<std::expected<void, QString>>> stream;
    const auto overflowed = std::make_shared<bool>(false);
    owner.with([&](AppModel &self) {
        // A cancel may have come while the drop was awaited; then no stream is opened.
        if (cancellation->cancelled())
            return;
        // Pieces are appended in place: the answer is never copied whole.
        AuthPort::Delta delta = [owner, requestID, cancellation, overflowed](const QString &piece) {
            owner.with([&](AppModel &model) {
                if (model.m_requestID != requestID || *overflowed)
                    return;
                // The size counts UTF-16 units. At 999,990, a piece of 10 still fits, while one of
                // 11 is refused whole. The flag also blocks later pieces and tells this stop from
                // a user's cancel.
                if (model.m_answer.size() + piece.size() > answerLimit) {
                    *overflowed = true;
                    cancellation->cancel();
                    return;
                }
                model.m_answer.append(piece);
                emit model.answerChanged();
            });
        };
        stream.emplace(self.m_auth->streamAnswer(requestID, std::move(context), std::move(delta),
                                                 cancellation));
    });
    // Stands if no stream was opened. After cancelAnswer the ID no longer matches, so this empty
    // text is not shown.
    std::expected<void, QString> outcome = std::unexpected(QString());
    if (stream)
        outcome = co_await std::move(*stream);
    // Overrides what the cancelled stream reported, even a success.
    if (*overflowed)
        outcome = std::unexpected(responseIncomplete());
    owner.with([&](AppModel &model) { model.finishAnswerRequest(requestID, outcome); });
}

void AppModel::finishAnswerRequest(QUuid requestID, const std::expected<void, QString> &outcome)
{
    if (m_requestID != requestID)
        return;
    if (outcome) {
        if (m_current) {
            SessionRecord record = *m_current;
            // A record without suggestions starts a new list. Only complete answers are added.
            QStringList saved = record.savedSuggestions.value_or(QStringList());
            saved.append(m_answer);
            record.savedSuggestions = saved;
            setCurrent(std::move(record));
        }
        persistCurrent();
    } else {
        failAnswerRequest(outcome.error());
    }
    setBusy(false);
    m_requestID.reset();
    m_requestTask.reset();
    m_screen->clear();
}

// The reply is discarded, so a refused DELETE shows no error. The port is used only before the
// first suspension.
QCoro::Task<> AppModel::dropAnswerRequest(AuthPort *auth, QUuid requestID)
{
    auto request = auth->request(assistPath(requestID), std::nullopt, deleteMethod());
    co_await std::move(request);
}

void AppModel::failAnswerRequest(const QString &description)
{
    setError(description);
    // Partial text is kept and marked; with no text, the error stands alone.
    if (!m_answer.isEmpty())
        setAnswer(
            m_answer + QStringLiteral("\n\n")
            + t(QStringLiteral("[Incomplete response]"), QStringLiteral("[إجابة غير مكتملة]")));
}

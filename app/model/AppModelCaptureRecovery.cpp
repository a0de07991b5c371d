/*
 * A reported failure opens a recovery marked by a fresh ID and a shared cancel flag, and a
 * coroutine then retries until the stream restarts, the budget refuses or the recovery is called
 * off. After each wait the coroutine first checks that the model still exists, then whether its
 * recovery has been cancelled or replaced. Pausing, stopping or failing the session leads to
 * endRecovery(), which raises the flag and clears the ID, so a coroutine that wakes afterwards
 * leaves the session alone.
 */
#include "AppModel.h"

#include "async/Clock.h"

// Restarts a failed computer-audio stream within the restart budget while the
// session, the microphone and the live connection carry on; pauses the
// session with a message once the budget refuses.

namespace {

constexpr double restartDelay = 0.25;

} // namespace

void AppModel::handleCaptureFailure(AudioSourceFailure failure)
{
    // A set m_captureRecoveryTask means a recovery is under way, so a further failure does not
    // start a second one beside it.
    if (!acceptsAudio(m_phase) || m_captureRecoveryTask)
        return;
    // Read before automatic help is cancelled and carried through the waits, so that answerNow()
    // can still serve the request once the recovery ends.
    const bool answerRequested = m_assistance.pendingAnswerNow() || m_answerCheckInProgress;
    cancelAutomaticHelp();
    const QUuid recovery = QUuid::createUuid();
    m_captureRecoveryID = recovery;
    setRecoveringComputerAudio(true);
    setListeningMessage(t(QStringLiteral("Reconnecting computer audio…"),
                          QStringLiteral("جارٍ إعادة توصيل صوت الكمبيوتر…")));
    m_captureRecoveryTask = std::make_shared<bool>(false);
    // The ID and the flag must be in place before this call: the coroutine runs at once up to its
    // first wait, and its loop condition tests both.
    recoverComputerAudio(std::move(failure), recovery, m_captureRecoveryTask, answerRequested);
}

bool AppModel::recoveryRunning(QUuid recovery, const std::shared_ptr<bool> &cancelled) const
{
    return !*cancelled && acceptsAudio(m_phase) && m_captureRecoveryID == recovery;
}

void AppModel::endRecovery()
{
    if (m_captureRecoveryTask)
        *m_captureRecoveryTask = true;
    m_captureRecoveryTask.reset();
    m_captureRecoveryID.reset();
    setRecoveringComputerAudio(false);
}

QCoro::Task<> AppModel::recoverComputerAudio(AudioSourceFailure failure, QUuid recovery,
                                             std::shared_ptr<bool> cancelled, bool answerRequested)
{
    const OwnerGuard<AppModel> guard = m_lifetime.guard();
    bool restarted = false;
    // The run this recovery meant to repair has ended or been replaced.
    bool superseded = false;
    while (recoveryRunning(recovery, cancelled)) {
        const bool permission = m_screen->captureAuthorized() && m_capture->microphoneAuthorized();
        // Each round claims from the budget again, so every "continue" below costs another claim
        // and another delay of 0.25 s.
        if (!m_recoveryBudget.claim(failure, m_clock.uptime(), acceptsAudio(m_phase), permission))
            break;
        auto waiting = m_clock.sleep(restartDelay);
        co_await std::move(waiting);
        if (!guard.alive())
            co_return;
        if (*cancelled)
            break;
        auto preparing = m_screen->prepareComputerAudio(true);
        const auto prepared = co_await std::move(preparing);
        if (!guard.alive())
            co_return;
        if (!recoveryRunning(recovery, cancelled))
            break;
        if (!prepared)
            continue;
        auto filter = m_computerAudio ? m_screen->computerAudioFilter() : m_screen->filter();
        if (!filter)
            continue;
        auto restarting = m_capture->restartComputerAudio(std::move(*filter));
        const auto result = co_await std::move(restarting);
        if (!guard.alive())
            co_return;
        if (!result && result.error().cancelled) {
            superseded = true;
            break;
        }
        if (!result)
            continue;
        restarted = true;
        break;
    }

    if (!superseded && recoveryRunning(recovery, cancelled)) {
        if (restarted) {
            setListeningMessage(QString());
            setRecoveringComputerAudio(false);
        } else {
            setRecoveringComputerAudio(false);
            const QString code = QString::number(failure.code);
            const QString message = failure.stoppedByUser()
                ? t(QStringLiteral("Computer audio was stopped in the sound settings. Press audio "
                                   "to resume."),
                    QStringLiteral(
                        "تم إيقاف صوت الكمبيوتر في إعدادات الصوت. اضغط الصوت للاستئناف."))
                : t(QStringLiteral("Computer audio stopped (PulseAudio error ") + code
                        + QStringLiteral("). Press audio to reconnect."),
                    QStringLiteral("توقف صوت الكمبيوتر (خطأ PulseAudio ") + code
                        + QStringLiteral("). اضغط الصوت لإعادة الاتصال."));
            // pause() reaches endRecovery() through transition(), so the ID is already cleared
            // when the last block of this method compares it.
            pause();
            setError(message);
        }
        if (answerRequested)
            answerNow();
    }
    // Still true after a successful restart or a superseded run. A newer recovery has its own ID,
    // and its state is left untouched.
    if (m_captureRecoveryID == recovery) {
        m_captureRecoveryID.reset();
        m_captureRecoveryTask.reset();
        setRecoveringComputerAudio(false);
    }
}

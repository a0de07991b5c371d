#include "LiveSession.h"

#include "AppModel.h"

#include "async/Clock.h"

#include "PulseAudioError.h"

// Restarts a failed computer-audio stream within the restart budget while the
// session, the microphone and the live connection carry on; pauses the
// session with a message once the budget refuses.

namespace {

constexpr double restartDelay = 0.25;

} // namespace

void LiveSession::handleCaptureFailure(AudioSourceFailure failure)
{
    if (!acceptsAudio(m_model.phase()) || m_captureRecoveryTask)
        return;
    const bool answerRequested
        = m_model.assistance().pendingAnswerNow() || m_model.answerCheckInProgress();
    m_model.cancelAutomaticHelp();
    const QUuid recovery = QUuid::createUuid();
    m_captureRecoveryID = recovery;
    m_model.setRecoveringComputerAudio(true);
    m_model.setListeningMessage(m_model.t(QStringLiteral("Reconnecting computer audio…"),
                                          QStringLiteral("جارٍ إعادة توصيل صوت الكمبيوتر…")));
    m_captureRecoveryTask = std::make_shared<bool>(false);
    recoverComputerAudio(std::move(failure), recovery, m_captureRecoveryTask, answerRequested);
}

void LiveSession::restartAudioWatch()
{
    m_heardAt.clear();
    m_audioWatchFrom = m_clock.uptime();
}

// Whatever keeps the computer's audio from coming (a capture thread that
// hangs, a stream the server forgot), the user hears of it and the stream is
// restarted as after a failure the server reported. Only capture that
// delivers something is watched: with nothing at all arriving there is no
// sign that the computer's audio alone is missing.
void LiveSession::watchComputerAudio(double now)
{
    if (!acceptsAudio(m_model.phase()) || recovering() || m_heardAt.empty()
        || !m_model.sourceSet().contains(Track::system))
        return;
    const auto heard = m_heardAt.find(Track::system);
    const double since = heard == m_heardAt.end() ? m_audioWatchFrom : heard->second;
    if (now - since <= computerAudioStallSeconds)
        return;
    handleCaptureFailure(AudioSourceFailure { PulseAudioError::domain, PulseAudioError::timeout });
}

bool LiveSession::recoveryRunning(QUuid recovery, const std::shared_ptr<bool> &cancelled) const
{
    return !*cancelled && acceptsAudio(m_model.phase()) && m_captureRecoveryID == recovery;
}

void LiveSession::endRecovery()
{
    if (m_captureRecoveryTask)
        *m_captureRecoveryTask = true;
    m_captureRecoveryTask.reset();
    m_captureRecoveryID.reset();
    m_model.setRecoveringComputerAudio(false);
}

QCoro::Task<> LiveSession::recoverComputerAudio(AudioSourceFailure failure, QUuid recovery,
                                                std::shared_ptr<bool> cancelled,
                                                bool answerRequested)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    bool restarted = false;
    // The run this recovery meant to repair has ended or been replaced.
    bool superseded = false;
    while (recoveryRunning(recovery, cancelled)) {
        const bool permission
            = m_model.screen().captureAuthorized() && m_model.capture().microphoneAuthorized();
        if (!m_recoveryBudget.claim(failure, m_clock.uptime(), acceptsAudio(m_model.phase()),
                                    permission))
            break;
        auto waiting = m_clock.sleep(restartDelay);
        co_await std::move(waiting);
        if (!guard.alive())
            co_return;
        if (*cancelled)
            break;
        auto preparing = m_model.screen().prepareComputerAudio(true);
        const auto prepared = co_await std::move(preparing);
        if (!guard.alive())
            co_return;
        if (!recoveryRunning(recovery, cancelled))
            break;
        if (!prepared)
            continue;
        auto filter
            = m_computerAudio ? m_model.screen().computerAudioFilter() : m_model.screen().filter();
        if (!filter)
            continue;
        auto restarting = m_model.capture().restartComputerAudio(std::move(*filter));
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
            restartAudioWatch();
            m_model.setListeningMessage(QString());
            m_model.setRecoveringComputerAudio(false);
        } else {
            m_model.setRecoveringComputerAudio(false);
            const QString code = QString::number(failure.code);
            const QString message = failure.stoppedByUser()
                ? m_model.t(
                    QStringLiteral("Computer audio was stopped in the sound settings. Press audio "
                                   "to resume."),
                    QStringLiteral(
                        "تم إيقاف صوت الكمبيوتر في إعدادات الصوت. اضغط الصوت للاستئناف."))
                : m_model.t(QStringLiteral("Computer audio stopped (PulseAudio error ") + code
                                + QStringLiteral("). Press audio to reconnect."),
                            QStringLiteral("توقف صوت الكمبيوتر (خطأ PulseAudio ") + code
                                + QStringLiteral("). اضغط الصوت لإعادة الاتصال."));
            m_model.pause();
            m_model.setError(message);
        }
        if (answerRequested)
            m_model.answerNow();
    }
    if (m_captureRecoveryID == recovery) {
        m_captureRecoveryID.reset();
        m_captureRecoveryTask.reset();
        m_model.setRecoveringComputerAudio(false);
    }
}

#include "LiveSession.h"

#include "AppModel.h"

#include "async/Clock.h"

#include "PulseAudioError.h"

#include <algorithm>
#include <array>

// Restarts a failed capture track, computer audio or the microphone, within
// the restart budget while the session, the other track and the live
// connection carry on; pauses the session with a message once the budget
// refuses.

namespace {

// The first restart follows the failure at once, for a stream that ended on
// its own. The second waits long enough for a sound server that went away
// and that a service manager brings back within a second or two: restarts
// spent while the server is still away would leave the session paused once
// it is back.
constexpr std::array<double, 2> restartDelays { 0.25, 3.0 };

} // namespace

void LiveSession::handleCaptureFailure(Track track, AudioSourceFailure failure)
{
    if (!acceptsAudio(m_model.phase()))
        return;
    // A microphone whose device went away is told as any change of device:
    // the user checks the sources, and no other device is recorded instead.
    if (track == Track::microphone && failure.domain == PulseAudioError::domain
        && failure.code == PulseAudioError::noEntity) {
        m_model.audioDeviceChanged();
        return;
    }
    handleTrackFailure(track, std::move(failure));
}

QString LiveSession::recoveryMessage() const
{
    if (m_failedTracks.contains(Track::system))
        return m_model.t(QStringLiteral("Reconnecting computer audio…"),
                         QStringLiteral("جارٍ إعادة توصيل صوت الكمبيوتر…"));
    return m_model.t(QStringLiteral("Reconnecting microphone…"),
                     QStringLiteral("جارٍ إعادة توصيل الميكروفون…"));
}

QString LiveSession::microphoneStoppedMessage() const
{
    return m_model.t(QStringLiteral("Microphone stopped. Press audio to reconnect."),
                     QStringLiteral("توقف الميكروفون. اضغط الصوت لإعادة الاتصال."));
}

void LiveSession::handleTrackFailure(Track track, AudioSourceFailure failure)
{
    if (!acceptsAudio(m_model.phase()))
        return;
    if (m_captureRecoveryTask) {
        // A track the recovery restarts already goes on with the failure it
        // began with.
        if (m_failedTracks.contains(track))
            return;
        if (!failure.permitsRetry()) {
            // A track the user stopped stays stopped: the other track's
            // restart must not bring it back. The session pauses at once and
            // tells both, as it would with no recovery running.
            m_failedTracks.insert_or_assign(track, std::move(failure));
            const bool answerRequested = m_recoveryAnswerRequested;
            giveUp();
            if (answerRequested)
                m_model.answerNow();
            return;
        }
        // The running recovery restarts this track as well.
        m_failedTracks.emplace(track, failure);
        m_model.setListeningMessage(recoveryMessage());
        return;
    }
    m_recoveryAnswerRequested
        = m_model.assistance().pendingAnswerNow() || m_model.answerCheckInProgress();
    m_model.cancelAutomaticHelp();
    const QUuid recovery = QUuid::createUuid();
    m_captureRecoveryID = recovery;
    m_failedTracks = { { track, failure } };
    m_model.setRecoveringComputerAudio(true);
    m_model.setListeningMessage(recoveryMessage());
    m_captureRecoveryTask = std::make_shared<bool>(false);
    recoverAudio(std::move(failure), recovery, m_captureRecoveryTask, m_recoveryAnswerRequested);
}

void LiveSession::restartAudioWatch()
{
    m_heardAt.clear();
    m_audioWatchFrom = m_clock.uptime();
}

// Whatever keeps a track from coming (a capture thread that hangs, a stream
// the server forgot, a server that stopped), the user hears of it and the
// track is restarted as after a failure the server reported. Only capture
// that delivered something since it began is watched: with nothing at all
// arriving there is no sign that a track is missing.
void LiveSession::watchAudio(double now)
{
    if (!acceptsAudio(m_model.phase()) || m_heardAt.empty())
        return;
    const TrackSet chosen = m_model.sourceSet();
    for (const Track track : { Track::microphone, Track::system }) {
        if (!chosen.contains(track) || m_failedTracks.contains(track))
            continue;
        const auto heard = m_heardAt.find(track);
        const double since = heard == m_heardAt.end() ? m_audioWatchFrom : heard->second;
        if (now - since <= audioStallSeconds)
            continue;
        handleTrackFailure(
            track, AudioSourceFailure { PulseAudioError::domain, PulseAudioError::timeout });
        if (!acceptsAudio(m_model.phase()))
            return;
    }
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
    m_failedTracks.clear();
    m_model.setRecoveringComputerAudio(false);
}

QCoro::Task<std::expected<void, ServiceFailure>>
LiveSession::restartTrack(Track track, QUuid recovery, std::shared_ptr<bool> cancelled)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    if (track == Track::microphone) {
        auto restarting = m_model.capture().restartMicrophone();
        co_return co_await std::move(restarting);
    }
    auto preparing = m_model.screen().prepareComputerAudio(true);
    const auto prepared = co_await std::move(preparing);
    if (!guard.alive() || !recoveryRunning(recovery, cancelled))
        co_return std::unexpected(ServiceFailure::cancellation());
    if (!prepared)
        co_return std::unexpected(prepared.error());
    auto filter
        = m_computerAudio ? m_model.screen().computerAudioFilter() : m_model.screen().filter();
    if (!filter)
        co_return std::unexpected(filter.error());
    auto restarting = m_model.capture().restartComputerAudio(std::move(*filter));
    co_return co_await std::move(restarting);
}

QCoro::Task<> LiveSession::recoverAudio(AudioSourceFailure failure, QUuid recovery,
                                        std::shared_ptr<bool> cancelled, bool answerRequested)
{
    const OwnerGuard<LiveSession> guard = m_lifetime.guard();
    bool restarted = false;
    // The run this recovery meant to repair has ended or been replaced.
    bool superseded = false;
    bool deviceGone = false;
    std::size_t attempt = 0;
    while (recoveryRunning(recovery, cancelled)) {
        const bool permission
            = m_model.screen().captureAuthorized() && m_model.capture().microphoneAuthorized();
        if (!m_recoveryBudget.claim(failure, m_clock.uptime(), acceptsAudio(m_model.phase()),
                                    permission))
            break;
        auto waiting = m_clock.sleep(restartDelays[std::min(attempt, restartDelays.size() - 1)]);
        ++attempt;
        co_await std::move(waiting);
        if (!guard.alive())
            co_return;
        if (*cancelled)
            break;
        // Computer audio first: after a lost connection it makes the new
        // one, which the microphone then joins.
        for (const Track track : { Track::system, Track::microphone }) {
            if (!m_failedTracks.contains(track) || !recoveryRunning(recovery, cancelled))
                continue;
            auto restarting = restartTrack(track, recovery, cancelled);
            const auto result = co_await std::move(restarting);
            if (!guard.alive())
                co_return;
            if (!result && result.error().cancelled) {
                superseded = true;
                break;
            }
            if (!result && track == Track::microphone && result.error().platform
                && result.error().platform->code == PulseAudioError::noEntity) {
                deviceGone = true;
                break;
            }
            if (!result)
                continue;
            m_failedTracks.erase(track);
            // Watched again from now, so a track that restarts but still
            // delivers nothing is told once more.
            if (!m_heardAt.empty())
                m_heardAt[track] = m_clock.uptime();
        }
        if (superseded || deviceGone)
            break;
        if (m_failedTracks.empty()) {
            restarted = true;
            break;
        }
    }

    if (!superseded && recoveryRunning(recovery, cancelled)) {
        if (deviceGone) {
            m_model.audioDeviceChanged();
        } else if (restarted) {
            m_model.setListeningMessage(QString());
            m_model.setRecoveringComputerAudio(false);
        } else {
            giveUp();
        }
        if (answerRequested)
            m_model.answerNow();
    }
    if (m_captureRecoveryID == recovery) {
        m_captureRecoveryID.reset();
        m_captureRecoveryTask.reset();
        m_failedTracks.clear();
        m_model.setRecoveringComputerAudio(false);
    }
}

// Tells every track that stayed stopped: computer audio by its own failure,
// the microphone beside it.
void LiveSession::giveUp()
{
    m_model.setRecoveringComputerAudio(false);
    const auto system = m_failedTracks.find(Track::system);
    const bool microphone = m_failedTracks.contains(Track::microphone);
    std::optional<QString> message;
    if (system != m_failedTracks.end()) {
        const AudioSourceFailure &failure = system->second;
        const QString code = QString::number(failure.code);
        message = failure.stoppedByUser()
            ? m_model.t(
                QStringLiteral("Computer audio was stopped in the sound settings. Press audio "
                               "to resume."),
                QStringLiteral("تم إيقاف صوت الكمبيوتر في إعدادات الصوت. اضغط الصوت للاستئناف."))
            : m_model.t(QStringLiteral("Computer audio stopped (PulseAudio error ") + code
                            + QStringLiteral("). Press audio to reconnect."),
                        QStringLiteral("توقف صوت الكمبيوتر (خطأ PulseAudio ") + code
                            + QStringLiteral("). اضغط الصوت لإعادة الاتصال."));
    }
    const bool both = message && microphone;
    if (!message)
        message = microphoneStoppedMessage();
    m_model.pause();
    m_model.setError(*message);
    if (both)
        tellAudioStopped(microphoneStoppedMessage(), Track::microphone);
}

#pragma once

#include "AudioCapturePort.h"
#include "LiveSpeechPort.h"
#include "ServiceFailure.h"
#include "SourceFilter.h"
#include "SpeechEvent.h"

#include "AudioFrame.h"
#include "AudioRecoveryBudget.h"
#include "DomainError.h"
#include "SessionEvent.h"
#include "SessionMachine.h"
#include "SessionPhase.h"
#include "SessionRecord.h"
#include "Track.h"
#include "TranscriptSegment.h"

#include "SessionStorePort.h"

#include "async/Gate.h"
#include "async/OwnerLifetime.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class AppModel;
class AppServiceFactory;
class Clock;
class RecordSaving;

// The live session: start, pause, resume and stop with the state machine, the
// live speech connection, the one-second ticker with its autosave, the pause
// on sleep, the sources and screenshots, the recovery of the capture's tracks
// and the intake of captured frames. The phase, meters and frame counts are the
// model's published state; this engine fills them. The running record and
// its saves belong to RecordSaving, which this engine tells when a session
// begins, hears a final and ends.
// Operations that tests replace on the model (pause, resume, stop and the
// assistance operations) are reached through the model, so a replaced one
// still sees every call.
class LiveSession {
public:
    LiveSession(AppModel &model, RecordSaving &saving, Clock &clock, AppServiceFactory &services);
    LiveSession(const LiveSession &) = delete;
    LiveSession &operator=(const LiveSession &) = delete;
    ~LiveSession();

    // Begins reading the capture's frames; once, after the capture exists.
    void startIntake();

    // Lifecycle.
    void start(bool computerAudio);
    void toggleListening();
    void pause();
    void resume();
    void stop();
    // Stops the listen control's preparation, as the account goes.
    void cancelListeningPreparation();

    // Sleep pause, sources, screenshots.
    void sleepOrLock();
    void chooseSources();
    void snapshot();

    // Recovery of the capture's tracks, as the capture reports their
    // failures; the microphone's device gone is told as a change of device.
    void handleCaptureFailure(Track track, AudioSourceFailure failure);
    // A chosen track that stopped arriving while capture delivers is taken
    // as a failed stream, and recovered as one.
    static constexpr double audioStallSeconds = 3;
    bool recovering() const
    {
        return m_captureRecoveryTask != nullptr || m_captureRecoveryID.has_value();
    }

    // The live connection frames go out on, and the time they count from.
    std::shared_ptr<LiveSpeechPort> live() const { return m_live; }
    void setLive(std::shared_ptr<LiveSpeechPort> live) { m_live = std::move(live); }
    double captureOrigin() const { return m_captureOrigin; }
    void setCaptureOrigin(double origin) { m_captureOrigin = origin; }
    // The frame time at which each track's meter was last refreshed.
    std::map<Track, double> lastMeterAt() const { return m_lastMeterAt; }
    void setLastMeterAt(Track track, double at) { m_lastMeterAt[track] = at; }

    // The ticker.
    bool tickerRunning() const { return m_tickerRunning; }
    void stopTicker();
    // One second of the ticker: session time, meter decay, the assistance's
    // second and autosave.
    void tick();

private:
    // Frames on their way to the live connection.
    struct Outgoing {
        std::shared_ptr<LiveSpeechPort> live;
        std::vector<AudioFrame> frames;
    };

    static QCoro::Task<> consumeFrames(OwnerGuard<LiveSession> owner, AudioCapturePort *capture);
    std::optional<Outgoing> takeIn(const std::vector<AudioFrame> &frames);
    void receive(const std::vector<AudioFrame> &frames);
    // The frames of a batch that refresh their track's meter, in the order
    // they came, the last of a track being the level it shows; notes the
    // refreshes.
    std::vector<const AudioFrame *> meterRefreshes(const std::vector<AudioFrame> &frames);
    void uploadFailed();

    [[nodiscard]] std::expected<SessionPhase, DomainError> transition(SessionEvent event,
                                                                      bool consent = false);
    // Runs `next` once the sign-in stored at launch is loaded or failed to
    // load: at once when it is.
    QCoro::Task<> afterStoredSignIn(std::function<void()> next);
    void startSignedIn(bool computerAudio);
    void beginSignedIn();
    QCoro::Task<> prepareListening(std::shared_ptr<bool> cancelled);
    QCoro::Task<> shutDownCapture(std::shared_ptr<Gate> previous,
                                  std::shared_ptr<LiveSpeechPort> live, std::shared_ptr<Gate> done);
    QCoro::Task<> runResume(std::uint64_t operation, std::optional<SourceFilter> filter);
    QCoro::Task<> finalize();
    bool stillCurrent(std::uint64_t operation) const;
    // Fails the session the operation started, after closing its live
    // connection; false when it was no longer current.
    QCoro::Task<bool> failCurrent(std::uint64_t operation, ServiceFailure failure);
    [[nodiscard]] std::expected<std::optional<SourceFilter>, ServiceFailure>
    sessionFilter(bool computerAudio) const;

    QCoro::Task<> runStart(std::uint64_t operation, std::optional<SourceFilter> filter,
                           bool computerAudio);
    // Starts capture for the session the operation opened and lets it
    // listen; a cancellation when the operation went stale meanwhile.
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    startCapture(std::uint64_t operation, std::optional<SourceFilter> filter);
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    connectSpeech(QUuid sessionID, std::uint64_t operation);
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    attemptSpeech(QUuid sessionID, std::uint64_t operation, std::shared_ptr<LiveSpeechPort> live);
    void stopStaleCapture();
    void receiveGateway(const SpeechEvent &event);

    void startTimer();
    QCoro::Task<> runTicker(std::uint64_t run);

    QCoro::Task<> loadSourcesForPage();
    QCoro::Task<> takeSnapshot();

    // Forgets what arrived before: the capture runs anew from now.
    void restartAudioWatch();
    void watchAudio(double now);
    void handleTrackFailure(Track track, AudioSourceFailure failure);
    // Shows the notice that audio stopped; it stays until audio of `track`
    // (of any track when absent) arrives again.
    void tellAudioStopped(QString notice, std::optional<Track> track);
    // Takes down the notice of stopped audio that these frames prove untrue.
    void dropNoticeOfHeardAudio(const std::vector<AudioFrame> &frames);
    QString recoveryMessage() const;
    QString microphoneStoppedMessage() const;
    QCoro::Task<> recoverAudio(AudioSourceFailure failure, QUuid recovery,
                               std::shared_ptr<bool> cancelled, bool answerRequested);
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    restartTrack(Track track, QUuid recovery, std::shared_ptr<bool> cancelled);
    void giveUp();
    bool recoveryRunning(QUuid recovery, const std::shared_ptr<bool> &cancelled) const;
    void endRecovery();

    AppModel &m_model;
    RecordSaving &m_saving;
    Clock &m_clock;
    AppServiceFactory &m_services;

    SessionMachine m_machine;
    bool m_computerAudio = false;
    std::optional<QCoro::Task<>> m_consumer;
    // Shared with a send in flight, which finishes on the connection it began
    // on.
    std::shared_ptr<LiveSpeechPort> m_live;
    QUuid m_liveGeneration = QUuid::createUuid();
    double m_captureOrigin;
    std::map<Track, double> m_lastMeterAt;
    // The capture's count of dropped buffers when the notice last took it in.
    quint64 m_droppedSeen = 0;

    // The running ticker is the one with this number; raising it cancels it.
    std::uint64_t m_tickerRun = 0;
    bool m_tickerRunning = false;
    // The last ten-second mark of session time that was autosaved.
    qint64 m_autosavedMark = 0;
    // Finished once the capture shutdown of the last pause is done.
    std::shared_ptr<Gate> m_captureShutdown;
    // The cancellation flag of the listen control's preparation.
    std::shared_ptr<bool> m_listeningSetup;

    // When a frame of each track last came in, in uptime, since the capture
    // began its current run at `m_audioWatchFrom`.
    std::map<Track, double> m_heardAt;
    double m_audioWatchFrom = 0;

    // The notice that audio stopped, with the track it waits for.
    struct StoppedAudioNotice {
        QString text;
        std::optional<Track> track;
    };
    std::optional<StoppedAudioNotice> m_stoppedAudioNotice;

    std::optional<QUuid> m_captureRecoveryID;
    // The tracks the running recovery has yet to restart, each with the
    // failure that stopped it.
    std::map<Track, AudioSourceFailure> m_failedTracks;
    // Whether an answer was asked for when the running recovery began: it is
    // asked for again however the recovery ends.
    bool m_recoveryAnswerRequested = false;
    AudioRecoveryBudget m_recoveryBudget;
    // The cancellation flag of the running recovery of the tracks.
    std::shared_ptr<bool> m_captureRecoveryTask;

    OwnerLifetime<LiveSession> m_lifetime;
};

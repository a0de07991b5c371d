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
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

class AppModel;
class AppServiceFactory;
class Clock;

// The live session: start, pause, resume and stop with the state machine, the
// live speech connection, the one-second ticker with its autosave, the pause
// on sleep, the sources and screenshots, the recovery of computer audio and
// the intake of captured frames. The phase, the running record, meters and
// frame counts are the model's published state; this engine fills them.
// Operations that tests replace on the model (pause, resume, stop and the
// assistance operations) are reached through the model, so a replaced one
// still sees every call.
class LiveSession {
public:
    LiveSession(AppModel &model, Clock &clock, AppServiceFactory &services);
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

    // The running record in the store.
    // Stores `current` with its elapsed time when a record and a store exist:
    // whole, or, while the session listens and every write since the last
    // whole save worked, as the details the journal of its finals lacks.
    void persistCurrent();
    // Keeps one final segment, already merged into `current`, in the store's
    // journal of the running record.
    void appendToCurrent(const TranscriptSegment &segment);
    // A new record became current: it belongs to the account signed in now.
    void recordBecameCurrent();

    // Finished sessions that no store has taken yet: none was open, or the
    // last save failed. They stay listed as unsaved and are saved again on
    // the next store operation, on a timer that backs off, and at quit.
    // Saves the records kept for `owner` into the store just opened for it;
    // records of another account stay kept.
    void savePendingRecords(const QString &owner);
    // Nothing is going to save what was kept for `owner`: says so.
    void abandonPendingRecords(const QString &owner);
    // Drops what was kept for any account but `owner`.
    void keepPendingRecordsOf(const QString &owner);
    qsizetype pendingRecordCount() const { return m_pendingRecords.size(); }
    // Tries once more to save every record kept for the open store.
    void retryPendingSaves();
    // The user edited a listed record: a kept one is saved with the edit.
    void pendingRecordEdited(const SessionRecord &record);
    // The user deleted a listed record: a kept one is never saved.
    void pendingRecordDeleted(QUuid id);
    // The last try before the app quits: the kept records, and the running
    // record while a save of it failed. Ends when each save has its outcome.
    QCoro::Task<> saveBeforeQuit();
    // What quitting now would lose, as the user is told before the app goes;
    // absent when nothing would be lost.
    std::optional<QString> quitLoss() const;

    // The first wait of the retry timer and the longest it backs off to.
    static constexpr double firstRetrySeconds = 5;
    static constexpr double longestRetrySeconds = 300;

    // Computer-audio recovery.
    void handleCaptureFailure(AudioSourceFailure failure);
    // Computer audio that stopped arriving while capture delivers is taken
    // as a failed stream, and recovered as one.
    static constexpr double computerAudioStallSeconds = 3;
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
    // The frames of a batch whose levels the meters show now, at most one a
    // track; notes the refreshes.
    std::vector<const AudioFrame *> meterRefreshes(const std::vector<AudioFrame> &frames);
    void uploadFailed();

    [[nodiscard]] std::expected<SessionPhase, DomainError> transition(SessionEvent event,
                                                                      bool consent = false);
    QString accountChangedNotice() const;
    QString unsavedNotice() const;
    QString notSavedYetNotice() const;
    // Tells the user why a save failed, and remembers what was said.
    void reportSaveFailure(const QString &failure);
    // A save worked again: the texts that told of failed saves go, unless a
    // record still fails to save.
    void clearSaveFailure();
    QCoro::Task<> prepareListening(std::shared_ptr<bool> cancelled);
    QCoro::Task<> shutDownCapture(std::shared_ptr<Gate> previous,
                                  std::shared_ptr<LiveSpeechPort> live, std::shared_ptr<Gate> done);
    QCoro::Task<> runResume(std::uint64_t operation, std::optional<SourceFilter> filter);
    QCoro::Task<> finalize();
    QCoro::Task<> save(SessionRecord record);
    QCoro::Task<> appendSegment(SessionRecord record, TranscriptSegment segment);
    QCoro::Task<> keepDetails(SessionRecord record);
    // Applies the outcome of a save (`whole`) or an append of the record
    // `id` to the unsaved flag, the library and the error.
    void settleSave(QUuid id, const std::expected<void, QString> &result, bool whole);
    // Puts the record into the library list, replacing its earlier entry.
    void keepInLibrary(const SessionRecord &record);
    // Keeps `record` of `owner` until a store takes it, in place of an older
    // value; `failure` is why its save failed, when one was tried.
    void keepPending(const QString &owner, const SessionRecord &record,
                     std::optional<QString> failure);
    QCoro::Task<> savePending(QUuid id, std::uint64_t version, SessionRecord record,
                              std::shared_ptr<SessionStorePort> store);
    QCoro::Task<> retryLater();
    // Publishes which listed records are not saved.
    void publishUnsaved();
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
    void watchComputerAudio(double now);
    QCoro::Task<> recoverComputerAudio(AudioSourceFailure failure, QUuid recovery,
                                       std::shared_ptr<bool> cancelled, bool answerRequested);
    bool recoveryRunning(QUuid recovery, const std::shared_ptr<bool> &cancelled) const;
    void endRecovery();

    AppModel &m_model;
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

    std::optional<QUuid> m_captureRecoveryID;
    AudioRecoveryBudget m_recoveryBudget;
    // The cancellation flag of the running computer-audio recovery.
    std::shared_ptr<bool> m_captureRecoveryTask;

    // The account the current record belongs to, fixed when it became
    // current.
    QString m_sessionOwner;
    // A save or append of the current record failed since its last full save
    // succeeded; the user was told once.
    bool m_unsaved = false;
    // A finished session that no store has taken yet.
    struct PendingRecord {
        // The store owner it belongs to.
        QString owner;
        SessionRecord record;
        // Raised with each new value of the record, so a save of an older
        // value that ends late does not count for the newer one.
        std::uint64_t version = 0;
        bool saving = false;
        // Why its last save failed; absent while no store took a try.
        std::optional<QString> failure;
    };
    QList<PendingRecord> m_pendingRecords;
    // The pending records of `owner` not being saved already, marked as being
    // saved.
    QList<PendingRecord> takeDuePending(const QString &owner);
    std::uint64_t m_pendingVersion = 0;
    // The retry timer's loop runs.
    bool m_retrying = false;
    // Why the last save of the running record failed.
    QString m_runningFailure;
    // The save failure last shown as the error.
    QString m_shownSaveFailure;

    OwnerLifetime<LiveSession> m_lifetime;
};

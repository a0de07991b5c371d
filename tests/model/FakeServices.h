#pragma once

#include "async/Gate.h"
#include "model/AppServiceFactory.h"
#include "model/LiveSpeechPort.h"
#include "model/OverlayPort.h"
#include "model/TaskbarPresencePort.h"

#include <QString>

#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// Stand-ins for the services the model owns. Each records what the model
// asked of it; tests set what it answers.

// A gate that a fake operation waits at while it is set and not yet opened.
using FakeGate = std::shared_ptr<Gate>;

inline FakeGate closedGate()
{
    return std::make_shared<Gate>(Gate::Resumption::immediate);
}

class FakeScreenContext final : public ScreenContextPort {
public:
    bool authorized = false;
    int clears = 0;
    // A held screenshot, and its parts when they are all there.
    bool snapshot = false;
    std::optional<HeldScreenshot> image;
    int loads = 0; // of loadSources and prepareComputerAudio alike
    int captures = 0;
    std::optional<ServiceFailure> loadFailure;
    std::optional<ServiceFailure> filterFailure;
    std::optional<ServiceFailure> captureFailure;
    FakeGate loadGate;

    bool captureAuthorized() const override { return authorized; }
    QCoro::Task<std::expected<void, ServiceFailure>> loadSources(bool requestPermission) override;
    QCoro::Task<std::expected<void, ServiceFailure>>
    prepareComputerAudio(bool requestPermission) override;
    // Named "display" for the computer-audio filter, "chosen" for the
    // Sources page's choice.
    std::expected<SourceFilter, ServiceFailure> computerAudioFilter() const override;
    std::expected<SourceFilter, ServiceFailure> filter() const override;
    QCoro::Task<std::expected<void, ServiceFailure>> capture() override;
    void clear() override
    {
        ++clears;
        snapshot = false;
        image.reset();
        publish();
    }
    bool snapshotHeld() const override { return snapshot; }
    std::optional<HeldScreenshot> completeSnapshot() const override { return image; }

    // What the main window shows; publish() tells it of a change.
    QList<Source> listed;
    QString chosenID;
    QString permissionText = QStringLiteral("Not requested");
    QString imageSource;
    void publish()
    {
        if (onPublishedChange)
            onPublishedChange();
    }
    QList<Source> sources() const override { return listed; }
    QString selectedID() const override { return chosenID; }
    void setSelectedID(const QString &id) override
    {
        chosenID = id;
        publish();
    }
    QString permission() const override { return permissionText; }
    QByteArray snapshotPng() const override { return image ? image->png : QByteArray(); }
    QString snapshotSource() const override { return image ? imageSource : QString(); }
};

// Its frame stream hands each delivery to the waiting reader at once, inside
// deliver(), or keeps it until the reader asks, which then takes every frame
// kept.
class FakeAudioCapture final : public AudioCapturePort {
public:
    ~FakeAudioCapture() override;

    struct Start {
        TrackSet sources;
        std::optional<QString> filter;
    };

    bool authorized = false;
    bool microphoneGranted = true;
    QString microphoneStateText = QStringLiteral("Not requested");
    // What microphoneDevice() answers: not known unless a test says.
    std::expected<std::optional<QString>, ServiceFailure> microphoneDeviceAnswer
        = std::unexpected(ServiceFailure::withMessage(QStringLiteral("No sound server")));
    bool running = false;
    int deliveryStops = 0;
    int stops = 0;
    std::vector<Start> starts;
    std::vector<QString> restarts;
    int microphoneRestarts = 0;
    std::vector<QString> verified;
    std::vector<Track> soundSettingsOpened;
    bool soundSettingsAvailable = true;
    std::optional<ServiceFailure> startFailure;
    std::optional<ServiceFailure> verifyFailure;
    // Results of the next restarts, oldest first; success once empty.
    std::deque<std::expected<void, ServiceFailure>> restartResults;
    std::deque<std::expected<void, ServiceFailure>> microphoneRestartResults;
    FakeGate startGate;
    FakeGate stopGate;
    quint64 dropped = 0;

    bool microphoneAuthorized() const override { return authorized; }
    QString microphoneState() const override { return microphoneStateText; }
    QCoro::Task<bool> requestMicrophoneForSetup() override;
    QCoro::Task<std::expected<std::optional<QString>, ServiceFailure>> microphoneDevice() override;
    QCoro::Task<std::vector<AudioFrame>> nextFrames() override;
    QCoro::Task<std::expected<void, ServiceFailure>>
    start(TrackSet sources, std::optional<SourceFilter> filter) override;
    void stopDelivery() override { ++deliveryStops; }
    QCoro::Task<> stop() override;
    QCoro::Task<std::expected<void, ServiceFailure>>
    restartComputerAudio(SourceFilter filter) override;
    QCoro::Task<std::expected<void, ServiceFailure>> restartMicrophone() override;
    QCoro::Task<std::expected<void, ServiceFailure>> verifySetup(SourceFilter filter) override;
    bool openSoundSettings(Track track) override;
    quint64 droppedBuffers() const override { return dropped; }

    void deliver(AudioFrame frame);
    // Frames that the capture converted together: the reader takes them in
    // one go.
    void deliver(std::vector<AudioFrame> frames);
    // Ends the stream.
    void finish();
    bool readerWaiting() const { return static_cast<bool>(m_reader); }

private:
    struct Wait;

    std::deque<AudioFrame> m_queue;
    bool m_finished = false;
    std::coroutine_handle<> m_reader;
};

// A live connection that records what it was sent and what it was asked.
class FakeLiveSpeech final : public LiveSpeechPort {
public:
    FakeLiveSpeech() = default;
    FakeLiveSpeech(QUrl base, EventHandler event, FailureHandler failure)
        : base(std::move(base)), event(std::move(event)), failed(std::move(failure))
    {
    }

    QUrl base;
    EventHandler event;
    FailureHandler failed;

    std::vector<AudioFrame> sent;
    // How many sends `sent` came in.
    int sends = 0;
    // The error of every further send; absent: sends succeed.
    std::optional<QString> failure;
    std::optional<ServiceFailure> connectFailure;
    std::optional<ServiceFailure> resumeFailure;
    std::vector<QString> tickets;
    int pauses = 0;
    int resumes = 0;
    int stops = 0;
    // The backend's events while it drains a stop, and how long it drains.
    std::vector<SpeechEvent> eventsOnStop;
    Clock *clock = nullptr;
    double drainSeconds = 0;
    FakeGate connectGate;

    QCoro::Task<std::expected<void, ServiceFailure>> connect(QString ticket, QUuid sessionID,
                                                             TrackSet sources) override;
    QCoro::Task<std::expected<void, QString>> send(std::vector<AudioFrame> frames) override;
    QCoro::Task<> pause() override;
    QCoro::Task<std::expected<void, ServiceFailure>> resume() override;
    QCoro::Task<> stop() override;
};

class FakeShortcuts final : public ShortcutPort {
public:
    std::map<ShortcutAction, QString> shownLabels;
    QStringList shownConflicts;
    QStringList takenKeys;
    ShortcutReach shownReach = ShortcutReach::everywhere;
    std::vector<std::pair<ShortcutAction, QString>> reassigned;
    int resets = 0;
    std::map<ShortcutAction, QString> labels() const override { return shownLabels; }
    QStringList conflicts() const override { return shownConflicts; }
    QStringList unavailableKeys() const override { return takenKeys; }
    ShortcutReach reach() const override { return shownReach; }
    void reassign(ShortcutAction action, const QString &key) override
    {
        reassigned.emplace_back(action, key);
    }
    void reset() override { ++resets; }
};

class FakeAuth final : public AuthPort {
public:
    explicit FakeAuth(bool loadedStoredCredentials)
        : loadedStoredCredentials(loadedStoredCredentials)
    {
    }

    const bool loadedStoredCredentials;
    std::optional<QString> owner;
    bool realAccount = false;
    std::optional<ServiceFailure> baseFailure;
    std::optional<ServiceFailure> registerFailure;
    std::vector<QUuid> registered;
    std::vector<QUuid> ticketRequests;
    // Answers to the next ticket requests, oldest first; a good ticket once
    // empty.
    std::deque<std::expected<LiveTicket, ServiceFailure>> tickets;
    FakeGate registerGate;
    // Backend requests wait here while it is set.
    FakeGate requestGate;

    std::optional<QString> accountOwner() const override { return owner; }
    // The stored credentials load until it opens, while it is set.
    FakeGate credentialsGate;
    QCoro::Task<> credentialsLoaded() override;

    // Backend calls go to `backend` when set (a client of the fake backend);
    // without it the account is signed out and every call fails.
    AuthPort *backend = nullptr;
    std::optional<QString> tokenFailure;
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> signIns;
    int logouts = 0;
    std::optional<QString> shownMessage;
    QString origin;
    bool signingIn = false;
    // Signed in without a backend, for views of the account.
    bool credentialsPresent = false;

    bool signedIn() const override
    {
        return credentialsPresent || (backend && backend->signedIn());
    }
    bool hasRealAccount() const override { return realAccount; }
    std::expected<QUrl, ServiceFailure> validBase() const override;
    QCoro::Task<std::expected<void, ServiceFailure>> registerSession(QUuid sessionID) override;
    QCoro::Task<std::expected<LiveTicket, ServiceFailure>> streamTicket(QUuid sessionID) override;
    QCoro::Task<std::expected<BackendReply, QString>>
    request(QString path, std::optional<QJsonObject> body, QByteArray method) override;
    QCoro::Task<std::expected<void, QString>>
    streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                 std::shared_ptr<CancellationToken> cancellation) override;
    QCoro::Task<std::expected<AnswerCheckResult, QString>>
    checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                QJsonObject context, Preview preview,
                std::shared_ptr<CancellationToken> cancellation) override;
    QCoro::Task<std::expected<void, QString>> token() override;
    void signIn(std::optional<QString> provider, std::optional<QString> email) override
    {
        signIns.emplace_back(std::move(provider), std::move(email));
    }
    int cancels = 0;
    void cancelSignIn() override
    {
        ++cancels;
        signingIn = false;
        shownMessage.reset();
        publish();
    }
    // Signs out as the real client does: the account change follows.
    QCoro::Task<> logout() override;
    void setMessage(std::optional<QString> value) override { shownMessage = std::move(value); }
    QString baseURL() const override { return origin; }
    void setBaseURL(const QString &value) override { origin = value; }
    bool busy() const override { return signingIn; }
    std::optional<QString> message() const override { return shownMessage; }
    // Tells the page that the account's values changed.
    void publish() const
    {
        if (onPublishedChange)
            onPublishedChange();
    }
};

// What one owner's fake store holds; outlives the store objects opened on it.
struct FakeStoreContents {
    QList<SessionRecord> records;
    std::optional<CandidateProfile> profile;
    // Errors of the operations; absent: they succeed.
    std::optional<QString> listFailure;
    // What the listing reports it could not read.
    UnreadCounts unread;
    std::optional<QString> loadFailure;
    std::optional<QString> deleteFailure;
    std::optional<QString> deleteAllFailure;
    std::optional<QString> profileFailure;
    std::vector<QUuid> deleted;
    int deletedAll = 0;
};

class FakeSessionStore final : public SessionStorePort {
public:
    FakeSessionStore(QString owner, std::shared_ptr<FakeStoreContents> contents)
        : owner(std::move(owner)), contents(std::move(contents))
    {
    }
    const QString owner;
    const std::shared_ptr<FakeStoreContents> contents;
    std::vector<SessionRecord> saved;
    // Every call of save, failed ones included.
    int saveAttempts = 0;
    // Every final segment appended, with the record it was merged into.
    std::vector<std::pair<SessionRecord, TranscriptSegment>> appended;
    // Every record whose details were kept in the journal.
    std::vector<SessionRecord> details;
    // The error of every further save; absent: saves succeed.
    std::optional<QString> failure;
    // The error of every further append, of segments and of details;
    // absent: appends succeed.
    std::optional<QString> appendFailure;

    QCoro::Task<std::expected<void, QString>> save(SessionRecord record) override;
    QCoro::Task<std::expected<void, QString>> appendSegment(SessionRecord record,
                                                            TranscriptSegment segment) override;
    QCoro::Task<std::expected<void, QString>> appendDetails(SessionRecord record) override;
    QCoro::Task<std::expected<StoredRecords, QString>> list(QDateTime now,
                                                            int retentionDays) override;
    QCoro::Task<std::expected<void, QString>> deleteRecord(QUuid id) override;
    QCoro::Task<std::expected<void, QString>> saveProfile(CandidateProfile profile) override;
    QCoro::Task<std::expected<CandidateProfile, QString>> loadProfile() override;
    QCoro::Task<std::expected<void, QString>> deleteProfile() override;
    QCoro::Task<std::expected<void, QString>> deleteAll() override;
};

// Makes the fakes and keeps a pointer to each one it made; the model owns
// them, so the pointers are valid while the model lives.
class FakeServiceFactory final : public AppServiceFactory {
public:
    // What the next maker calls preset on their fakes.
    bool microphoneAuthorized = false;
    bool captureAuthorized = false;
    std::optional<QString> accountOwner;
    std::optional<QString> storeFailure;
    // Every store opening waits here while it is set.
    FakeGate storeGate;

    FakeScreenContext *screen = nullptr;
    FakeAudioCapture *capture = nullptr;
    FakeShortcuts *shortcuts = nullptr;
    FakeAuth *auth = nullptr;
    // The store opened last.
    FakeSessionStore *store = nullptr;
    // Every live connection made, oldest first, and what the next ones do
    // when they connect (success once empty).
    std::vector<std::shared_ptr<FakeLiveSpeech>> lives;
    std::deque<std::optional<ServiceFailure>> connectFailures;
    Clock *liveClock = nullptr;
    double liveDrainSeconds = 0;
    // The order in which the model made its services.
    std::vector<QString> made;
    std::vector<QString> storesOpened;
    // Each owner's stored contents, made on first open.
    std::map<QString, std::shared_ptr<FakeStoreContents>> stores;
    // Set on the next FakeAuth made.
    AuthPort *backend = nullptr;
    bool realAccount = false;
    // When set, make the shortcut service and open the stores in place of
    // the fakes, for tests over the real ones.
    std::function<std::unique_ptr<ShortcutPort>()> realShortcuts;
    std::function<QCoro::Task<std::expected<OpenedStore, QString>>(QString)> realStore;

    std::unique_ptr<ScreenContextPort> makeScreenContext() override;
    std::unique_ptr<AudioCapturePort> makeAudioCapture() override;
    std::unique_ptr<ShortcutPort> makeShortcuts() override;
    std::unique_ptr<AuthPort> makeAuth(bool loadStoredCredentials) override;
    std::shared_ptr<LiveSpeechPort> makeLiveSpeech(QUrl base, LiveSpeechPort::EventHandler event,
                                                   LiveSpeechPort::FailureHandler failure) override;
    QCoro::Task<std::expected<OpenedStore, QString>> openStore(QString owner) override;
};

class FakeOverlay final : public OverlayPort {
public:
    struct Move {
        double dx;
        double dy;
        bool operator==(const Move &) const = default;
    };

    bool visible = false;
    std::vector<bool> shows; // the focus argument of each show
    std::vector<Move> moves;
    std::vector<bool> exclusions;
    int ordersToFront = 0;
    int ordersOut = 0;
    int resets = 0;

    void resetDefault() override { ++resets; }

    void show(bool focus) override
    {
        shows.push_back(focus);
        visible = true;
    }
    void move(double dx, double dy) override { moves.push_back({ dx, dy }); }
    void setCaptureExclusion(bool excluded) override { exclusions.push_back(excluded); }
    bool panelVisible() const override { return visible; }
    void orderFrontWithoutActivating() override
    {
        ++ordersToFront;
        visible = true;
    }
    void orderOut() override
    {
        ++ordersOut;
        visible = false;
    }
};

class FakeTaskbar final : public TaskbarPresencePort {
public:
    std::vector<bool> presence;
    void setShownInTaskbar(bool shown) override { presence.push_back(shown); }
};

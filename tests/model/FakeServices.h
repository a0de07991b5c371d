#pragma once

#include "model/AppServiceFactory.h"
#include "model/LiveSpeechPort.h"
#include "model/OverlayPort.h"
#include "model/TaskbarPresencePort.h"

#include <QString>

#include <map>

#include <coroutine>
#include <deque>
#include <optional>
#include <vector>

// Stand-ins for the services the model owns. Each records what the model
// asked of it; tests set what it answers.

class FakeScreenContext final : public ScreenContextPort {
public:
    bool authorized = false;
    int clears = 0;
    // A held screenshot, and its parts when they are all there.
    bool snapshot = false;
    std::optional<HeldScreenshot> image;
    bool captureAuthorized() const override { return authorized; }
    void clear() override
    {
        ++clears;
        snapshot = false;
        image.reset();
    }
    bool snapshotHeld() const override { return snapshot; }
    std::optional<HeldScreenshot> completeSnapshot() const override { return image; }
};

// Its frame stream hands each delivered frame to the waiting reader at once,
// inside deliver(), or keeps it until the reader asks.
class FakeAudioCapture final : public AudioCapturePort {
public:
    ~FakeAudioCapture() override;

    bool authorized = false;
    bool microphoneAuthorized() const override { return authorized; }
    QCoro::Task<std::optional<AudioFrame>> nextFrame() override;

    void deliver(AudioFrame frame);
    // Ends the stream.
    void finish();
    bool readerWaiting() const { return static_cast<bool>(m_reader); }

private:
    struct Wait;

    std::deque<AudioFrame> m_queue;
    bool m_finished = false;
    std::coroutine_handle<> m_reader;
};

// A live connection that records what it was sent.
class FakeLiveSpeech final : public LiveSpeechPort {
public:
    std::vector<AudioFrame> sent;
    // The error of every further send; absent: sends succeed.
    std::optional<QString> failure;

    QCoro::Task<std::expected<void, QString>> send(AudioFrame frame) override;
};

class FakeShortcuts final : public ShortcutPort {
public:
    std::map<ShortcutAction, QString> shownLabels;
    std::map<ShortcutAction, QString> labels() const override { return shownLabels; }
};

class FakeAuth final : public AuthPort {
public:
    explicit FakeAuth(bool loadedStoredCredentials)
        : loadedStoredCredentials(loadedStoredCredentials)
    {
    }

    const bool loadedStoredCredentials;
    std::optional<QString> owner;
    std::optional<QString> accountOwner() const override { return owner; }

    // Backend calls go to `backend` when set (a client of the fake backend);
    // without it the account is signed out and every call fails.
    AuthPort *backend = nullptr;
    bool fixture = false;
    std::optional<QString> tokenFailure;
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> signIns;
    int logouts = 0;
    std::optional<QString> message;

    bool signedIn() const override { return backend && backend->signedIn(); }
    bool hasRealAccount() const override { return signedIn() && !fixture; }
    QCoro::Task<std::expected<BackendReply, QString>>
    request(QString path, std::optional<QJsonObject> body, QByteArray method) override;
    QCoro::Task<std::expected<void, QString>>
    streamAnswer(QUuid requestID, QJsonObject context, Delta delta,
                 std::shared_ptr<RequestCancellation> cancellation) override;
    QCoro::Task<std::expected<AnswerCheckResult, QString>>
    checkAnswer(QUuid requestID, QUuid sessionID, QUuid candidateID, bool requested,
                QJsonObject context, Preview preview,
                std::shared_ptr<RequestCancellation> cancellation) override;
    QCoro::Task<std::expected<void, QString>> token() override;
    void signIn(std::optional<QString> provider, std::optional<QString> email) override
    {
        signIns.emplace_back(std::move(provider), std::move(email));
    }
    // Signs out as the real client does: the account change follows.
    QCoro::Task<> logout() override;
    void setMessage(std::optional<QString> value) override { message = std::move(value); }
};

// What one owner's fake store holds; outlives the store objects opened on it.
struct FakeStoreContents {
    QList<SessionRecord> records;
    std::optional<CandidateProfile> profile;
    // Errors of the operations; absent: they succeed.
    std::optional<QString> listFailure;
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
    // The error of every further save; absent: saves succeed.
    std::optional<QString> failure;

    QCoro::Task<std::expected<void, QString>> save(SessionRecord record) override;
    QCoro::Task<std::expected<QList<SessionRecord>, QString>> list(QDateTime now,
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

    FakeScreenContext *screen = nullptr;
    FakeAudioCapture *capture = nullptr;
    FakeShortcuts *shortcuts = nullptr;
    FakeAuth *auth = nullptr;
    // The order in which the model made its services.
    std::vector<QString> made;
    std::vector<QString> storesOpened;
    // Each owner's stored contents, made on first open.
    std::map<QString, std::shared_ptr<FakeStoreContents>> stores;
    FakeSessionStore *lastStore = nullptr;
    // Set on the next FakeAuth made.
    AuthPort *backend = nullptr;

    std::unique_ptr<ScreenContextPort> makeScreenContext() override;
    std::unique_ptr<AudioCapturePort> makeAudioCapture() override;
    std::unique_ptr<ShortcutPort> makeShortcuts() override;
    std::unique_ptr<AuthPort> makeAuth(bool loadStoredCredentials) override;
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

    void show(bool focus) override
    {
        shows.push_back(focus);
        visible = true;
    }
    void move(double dx, double dy) override { moves.push_back({ dx, dy }); }
    void setCaptureExclusion(bool excluded) override { exclusions.push_back(excluded); }
    bool panelVisible() const override { return visible; }
    void orderFrontWithoutActivating() override { ++ordersToFront; }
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

#pragma once

#include "model/AppServiceFactory.h"
#include "model/LiveSpeechPort.h"
#include "model/OverlayPort.h"
#include "model/TaskbarPresencePort.h"

#include <QString>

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
    bool captureAuthorized() const override { return authorized; }
    void clear() override { ++clears; }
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
};

class FakeSessionStore final : public SessionStorePort {
public:
    explicit FakeSessionStore(QString owner) : owner(std::move(owner)) { }
    const QString owner;
    std::vector<SessionRecord> saved;
    // The error of every further save; absent: saves succeed.
    std::optional<QString> failure;

    QCoro::Task<std::expected<void, QString>> save(SessionRecord record) override;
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

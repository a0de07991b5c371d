#pragma once

#include "AudioFrame.h"
#include "Track.h"
#include "async/Gate.h"
#include "backend/GatewayEvent.h"
#include "backend/GatewayFailure.h"
#include "backend/SpeechSocket.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// One connection attempt of the live speech stream: opens the socket, starts
// the stream with its ticket, waits for the backend to be ready, forwards
// audio frames, pauses, resumes and stops with a bounded wait for the
// backend to finish. A receive loop hands every server event to `event` in
// arrival order; a ready connection that breaks while nobody stops it is
// reported once through `failure`. A gateway never reconnects: once it
// failed or stopped, it is discarded.
//
// Everything runs on the main thread. Operations that wait let the receive
// loop and other operations run in between, so every flag is read afresh
// after each wait. Running work keeps the gateway alive, hence it is held by
// a shared pointer. The clock must outlive it.
class LiveGateway : public std::enable_shared_from_this<LiveGateway> {
public:
    using EventHandler = std::function<void(const SpeechEvent &)>;
    using FailureHandler = std::function<void(const QString &)>;

    static constexpr double readyTimeoutSeconds = 20;
    static constexpr double stopDrainSeconds = 11;

    // `base` is an origin accepted by AuthService::validBase().
    static std::shared_ptr<LiveGateway> create(const QUrl &base, Clock &clock, EventHandler event,
                                               FailureHandler failure);
    ~LiveGateway();

    // "wss" for an "https" origin, otherwise "ws"; same host and port; the
    // path "/v1/live".
    static QUrl socketAddress(const QUrl &base);

    // Opens the connection, sends "start" and returns once the backend is
    // ready. Fails with the backend's error event (and its code), a timeout,
    // the end of the connection, or "Listening stopped." when stop() comes
    // first.
    [[nodiscard]] QCoro::Task<std::expected<void, GatewayFailure>>
    connect(QString ticket, QUuid sessionID, QSet<Track> sources);
    // Sends the frames, a message each, in one write while audio is accepted;
    // drops them otherwise.
    [[nodiscard]] QCoro::Task<std::expected<void, GatewayFailure>>
    send(std::vector<AudioFrame> frames);
    QCoro::Task<> pause();
    // Sends "resume" and waits for a new ready, as connect() does.
    [[nodiscard]] QCoro::Task<std::expected<void, GatewayFailure>> resume();
    // Sends "stop", waits at most 11 s for "completed", then closes with
    // code 1000. Safe to call more than once and before connect().
    QCoro::Task<> stop();

    bool accepting() const { return m_accepting; }

private:
    struct ReadyWait {
        std::optional<GatewayFailure> failure;
        bool resumed = false;
    };

    LiveGateway(const QUrl &base, Clock &clock, EventHandler event, FailureHandler failure);

    [[nodiscard]] QCoro::Task<std::expected<void, GatewayFailure>> awaitReady();
    // Starts the limit of the ready wait, from before the message that
    // asks for it.
    void startReadyTimer();
    void readyTimeout();
    void rejectReady(const GatewayFailure &failure);
    void resumeReady(std::optional<GatewayFailure> failure);
    void cancelReadyTimer() { ++m_readyTimer; }
    QCoro::Task<> receive();
    QCoro::Task<> runReadyTimer(std::uint64_t timer);
    QCoro::Task<> endDrainAfter(double seconds, std::shared_ptr<bool> due);
    void handle(const SpeechEvent &event);
    void endReceiving();
    [[nodiscard]] QCoro::Task<std::expected<void, GatewayFailure>> control(QByteArray message);

    Clock &m_clock;
    SpeechSocket m_socket;
    EventHandler m_event;
    FailureHandler m_failure;
    bool m_accepting = false;
    bool m_completed = false;
    bool m_closing = false;
    std::optional<GatewayFailure> m_connectionError;
    bool m_receiving = false;
    // Set by stop(): the receive loop ends without a word.
    bool m_receiverCancelled = false;
    std::shared_ptr<ReadyWait> m_ready;
    bool m_readyReceived = false;
    // The running ready timer is the one with this number; raising it
    // cancels the timer.
    std::uint64_t m_readyTimer = 0;
    // Wakes the ready wait and the stop drain whenever the state may have
    // changed.
    Gate m_changed { Gate::Resumption::queued };
};

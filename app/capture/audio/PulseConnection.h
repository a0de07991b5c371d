#pragma once

#include "PulseDeviceInfo.h"
#include "PulseError.h"

#include <QFuture>
#include <QPromise>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pa_context;
struct pa_threaded_mainloop;

// One connection to the user's sound server, with the thread that runs its
// events. Results of requests arrive as futures, fulfilled on that thread;
// every request ends, with an error when the connection goes away first.
class PulseConnection {
public:
    // The client is shown by desktop mixers under the app's name, id and
    // icon; `clientName` tells its connections apart.
    [[nodiscard]] static std::expected<std::shared_ptr<PulseConnection>, PulseError>
    create(const QString &clientName);
    // Another connection to the same server that runs on this one's thread,
    // under its lock: the server serves each connection's recordings on
    // their own, where it holds back some of the recordings one connection
    // makes. Not yet connected.
    [[nodiscard]] static std::expected<std::shared_ptr<PulseConnection>, PulseError>
    beside(std::shared_ptr<PulseConnection> running, const QString &clientName);
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    [[nodiscard]] QFuture<std::expected<void, PulseError>> connect();
    // Whether the connection was made and still holds.
    bool connected() const;

    [[nodiscard]] QFuture<std::expected<PulseServerInfo, PulseError>> serverInfo();
    [[nodiscard]] QFuture<std::expected<PulseDeviceInfo, PulseError>> sinkInfo(const QString &name);
    [[nodiscard]] QFuture<std::expected<PulseDeviceInfo, PulseError>>
    sourceInfo(const QString &name);
    [[nodiscard]] QFuture<std::expected<PulseDeviceInfo, PulseError>> sinkInfo(unsigned index);
    // Every source on the server, in the server's order.
    [[nodiscard]] QFuture<std::expected<std::vector<PulseDeviceInfo>, PulseError>> sources();

    // The playback streams now on the server, or one of them ("no such
    // entity" once it has ended).
    [[nodiscard]] QFuture<std::expected<std::vector<PulsePlaybackInfo>, PulseError>>
    playbackStreams();
    [[nodiscard]] QFuture<std::expected<PulsePlaybackInfo, PulseError>>
    playbackStream(unsigned index);

    // Calls the handler on the server's thread whenever the server's own
    // settings change (such as its default sink) and when playback streams
    // appear, change or end. An empty handler stops the calls.
    void watchEvents(std::function<void(PulseEvent)> handler);
    // Calls the handler once, on the server's thread, when the connection
    // that was made is lost. An empty handler stops the call.
    void watchLoss(std::function<void(PulseError)> handler);

    // Whether the server records single playback streams through the
    // monitor of their sink.
    bool recordsSinglePlayback() const;

    pa_threaded_mainloop *mainloop() const { return m_loop; }
    pa_context *context() const { return m_context; }
    // Once the connection has ended, the error it ended with, whatever a
    // call on the dead context set since.
    [[nodiscard]] PulseError lastError() const;

private:
    PulseConnection(pa_threaded_mainloop *loop, pa_context *context,
                    std::shared_ptr<PulseConnection> thread);
    static pa_context *newContext(pa_threaded_mainloop *loop, const QString &clientName);
    static void contextStateChanged(pa_context *context, void *self);
    static void serverEvent(pa_context *context, int event, unsigned index, void *self);

    pa_threaded_mainloop *m_loop;
    pa_context *m_context;
    // The connection whose thread this one runs on; none when it has its own.
    std::shared_ptr<PulseConnection> m_thread;
    std::optional<QPromise<std::expected<void, PulseError>>> m_connecting;
    std::function<void(PulseEvent)> m_events;
    std::function<void(PulseError)> m_lost;
    std::optional<PulseError> m_endedWith;
};

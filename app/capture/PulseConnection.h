#pragma once

#include "PulseDeviceInfo.h"
#include "PulseError.h"

#include <QFuture>
#include <QPromise>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

struct pa_context;
struct pa_threaded_mainloop;

// One connection to the user's sound server, with the thread that runs its
// events. Results of requests arrive as futures, fulfilled on that thread;
// every request ends, with an error when the connection goes away first.
class PulseConnection {
public:
    static std::expected<std::shared_ptr<PulseConnection>, PulseError>
    create(const QString &clientName);
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    QFuture<std::expected<void, PulseError>> connect();

    QFuture<std::expected<PulseServerInfo, PulseError>> serverInfo();
    QFuture<std::expected<PulseDeviceInfo, PulseError>> sinkInfo(const QString &name);
    QFuture<std::expected<PulseDeviceInfo, PulseError>> sourceInfo(const QString &name);

    // Calls the handler on the server's thread whenever the server's own
    // settings change, such as its default sink. An empty handler stops
    // the calls.
    void watchServer(std::function<void()> handler);

    pa_threaded_mainloop *mainloop() const { return m_loop; }
    pa_context *context() const { return m_context; }
    PulseError lastError() const;

private:
    PulseConnection(pa_threaded_mainloop *loop, pa_context *context);
    static void contextStateChanged(pa_context *context, void *self);
    static void serverEvent(pa_context *context, int event, unsigned index, void *self);

    pa_threaded_mainloop *m_loop;
    pa_context *m_context;
    std::optional<QPromise<std::expected<void, PulseError>>> m_connecting;
    std::function<void()> m_serverChanged;
};

/*
 * Wraps one libpulse context and the thread that drives it, and turns the library's callbacks into
 * futures and handlers. A query goes through request(), which starts a libpulse operation under
 * the loop's lock; an "Arrived" callback on the server's thread stores what came, and the
 * operation's change of state finishes the promise. Queries for playback streams chain a second
 * request for the clients, to fill in programs that the streams don't name. A connection is made
 * with create(), or with beside() on another one's thread, and takes one connect() before it can
 * answer queries. State changes and server notices reach the owner through contextStateChanged()
 * and serverEvent().
 */
#include "PulseConnection.h"

#include "PulseLock.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <cstdint>
#include <map>

namespace {

// Gives a future that already holds its result, so a path that needs no request returns the same
// type as one that does. A continuation attached to it with a synchronous launch runs at once on
// the caller's thread, not on the server's.
template<typename T>
QFuture<std::expected<T, PulseError>> finished(std::expected<T, PulseError> value)
{
    QPromise<std::expected<T, PulseError>> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// The pending answer to one request. The server's reply callback fills it;
// the operation's state callback ends it, so a request that the connection
// cancels still gets an answer, and frees it.
template<typename T> struct Reply {
    QPromise<std::expected<T, PulseError>> promise;
    pa_context *context = nullptr;
    // What the reply callback has gathered so far. It is handed over only when the operation is
    // done, so a list is never passed on half filled; still empty by then means that nothing was
    // found.
    std::optional<T> value;
    bool answered = false;

    // The first answer wins. A reply callback that is told of a failure answers at once, and the
    // operation then still reports its end through operationChanged(), whose second answer must
    // not reach the finished promise. Synchronous continuations run inside finish(), on the thread
    // that answers.
    void answer(std::expected<T, PulseError> result)
    {
        if (answered)
            return;
        answered = true;
        promise.addResult(std::move(result));
        promise.finish();
    }

    // The context's error code, with a terminated connection standing in when the context has
    // none: a failed request never carries PA_OK as its reason.
    PulseError error() const
    {
        const int code = pa_context_errno(context);
        return PulseError { code != PA_OK ? code : PA_ERR_CONNECTIONTERMINATED };
    }

    // Ends the request in one of three ways: done with a value gives the value, done without one
    // gives "no such entity", and cancelled, as when the context disconnects, gives the context's
    // error.
    static void operationChanged(pa_operation *operation, void *data)
    {
        auto *reply = static_cast<Reply *>(data);
        const pa_operation_state_t state = pa_operation_get_state(operation);
        if (state == PA_OPERATION_RUNNING)
            return;
        if (state == PA_OPERATION_DONE && reply->value)
            reply->answer(std::move(*reply->value));
        else if (state == PA_OPERATION_DONE)
            reply->answer(std::unexpected(PulseError { PA_ERR_NOENTITY }));
        else
            reply->answer(std::unexpected(reply->error()));
        // The operation has left the running state and calls back no more, so this is the last use
        // of the reply that request() released to it.
        delete reply;
    }
};

// Runs `start`, which must begin one libpulse operation with the given reply as its callback data,
// and returns the future of its answer. `start` is called before this returns, so it may hold
// references to the caller's locals.
template<typename T, typename Start>
QFuture<std::expected<T, PulseError>> request(pa_threaded_mainloop *loop, pa_context *context,
                                              Start start)
{
    // Held until the state callback is set: the server's thread can't handle the reply in between,
    // so the end of the operation isn't missed and the reply is neither left unanswered nor
    // leaked.
    PulseLock lock(loop);
    auto reply = std::make_unique<Reply<T>>();
    reply->context = context;
    reply->promise.start();
    QFuture<std::expected<T, PulseError>> future = reply->promise.future();
    pa_operation *operation = start(reply.get());
    // No operation means no callback will come, so the failure is answered here. The reply is
    // still owned by this function and is freed on return, while the future keeps the result.
    if (!operation) {
        reply->answer(std::unexpected(reply->error()));
        return future;
    }
    // From here the reply belongs to the operation, and operationChanged() deletes it. Dropping
    // our reference doesn't cancel the operation, as the context holds its own until it ends.
    pa_operation_set_state_callback(operation, &Reply<T>::operationChanged, reply.release());
    pa_operation_unref(operation);
    return future;
}

// The server is asked for one record, so there is no end-of-list mark as in the callbacks below.
// PipeWire is told by the server's name, which there reads like "PulseAudio (on PipeWire ...)".
// The strings last only for this call and are copied.
void serverInfoArrived(pa_context *, const pa_server_info *info, void *data)
{
    auto *reply = static_cast<Reply<PulseServerInfo> *>(data);
    reply->value = PulseServerInfo { QString::fromUtf8(info->default_sink_name),
                                     QString::fromUtf8(info->default_source_name),
                                     QByteArray(info->server_name).contains("PipeWire") };
}

// A sink names its monitor source and leaves `monitorOfSink` empty; sourceDevice() does the
// reverse. The record belongs to libpulse and is gone after the callback, so its strings are
// copied.
PulseDeviceInfo sinkDevice(const pa_sink_info *info)
{
    return PulseDeviceInfo { .name = QString::fromUtf8(info->name),
                             .monitorSource = QString::fromUtf8(info->monitor_source_name),
                             .sampleRate = int(info->sample_spec.rate),
                             .channels = int(info->sample_spec.channels),
                             .index = info->index,
                             .description = QString::fromUtf8(info->description),
                             .monitorOfSink = std::nullopt };
}

// libpulse calls this with `last` at zero for a record, above zero at the end and below zero on
// failure. The end carries no record and is left to operationChanged(), which passes the stored
// value on.
void sinkInfoArrived(pa_context *, const pa_sink_info *info, int last, void *data)
{
    auto *reply = static_cast<Reply<PulseDeviceInfo> *>(data);
    if (last < 0)
        reply->answer(std::unexpected(reply->error()));
    else if (!last && info)
        reply->value = sinkDevice(info);
}

// "application.process.id" and "application.process.binary" of a stream or
// of its client.
void readProgram(const pa_proplist *properties, PulsePlaybackInfo &playback)
{
    // The ID is text that a program supplies, so only a positive number is taken: "4711" gives
    // 4711, while "0", "-1" or "abc" leave the field as it was. A property that is missing changes
    // nothing either.
    if (const char *id = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID)) {
        bool ok = false;
        const qint64 value = QByteArray(id).toLongLong(&ok);
        if (ok && value > 0)
            playback.processID = value;
    }
    if (const char *binary = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_BINARY))
        playback.binary = QString::fromUtf8(binary);
}

// A stream, and the client it came from for filling in its program.
struct Playback {
    PulsePlaybackInfo info;
    std::uint32_t client = PA_INVALID_INDEX;

    // Goes by the process ID alone: a stream that gives just a binary still has its client asked,
    // and withProgram() then keeps the stream's binary.
    bool namesItsProgram() const { return info.processID.has_value(); }
};

Playback playback(const pa_sink_input_info *info)
{
    Playback playback { { info->index, info->sink, std::nullopt, QString(), info->corked != 0 },
                        info->client };
    readProgram(info->proplist, playback.info);
    return playback;
}

void playbackArrived(pa_context *, const pa_sink_input_info *info, int last, void *data)
{
    auto *reply = static_cast<Reply<Playback> *>(data);
    if (last < 0)
        reply->answer(std::unexpected(reply->error()));
    else if (!last && info)
        reply->value = playback(info);
}

// The list is made on the first call, even when that is the end mark, so a server with no playback
// answers with an empty list and not with "no such entity".
void playbackListArrived(pa_context *, const pa_sink_input_info *info, int last, void *data)
{
    auto *reply = static_cast<Reply<std::vector<Playback>> *>(data);
    if (!reply->value)
        reply->value.emplace();
    if (last < 0)
        reply->answer(std::unexpected(reply->error()));
    else if (!last && info)
        reply->value->push_back(playback(info));
}

// The clients' programs by client index.
using Programs = std::map<std::uint32_t, PulsePlaybackInfo>;

// As for the streams, an empty list is still an answer. A client that names no program gets an
// entry too, with its fields unset, which adds nothing when it is joined to a stream.
void clientListArrived(pa_context *, const pa_client_info *info, int last, void *data)
{
    auto *reply = static_cast<Reply<Programs> *>(data);
    if (!reply->value)
        reply->value.emplace();
    if (last < 0)
        reply->answer(std::unexpected(reply->error()));
    else if (!last && info)
        readProgram(info->proplist, (*reply->value)[info->index]);
}

// Asks for a single client, so the map is made only when a record arrives and holds that one
// entry. It shares its type with the full list, so withProgram() serves both.
void clientArrived(pa_context *, const pa_client_info *info, int last, void *data)
{
    auto *reply = static_cast<Reply<Programs> *>(data);
    if (last < 0) {
        reply->answer(std::unexpected(reply->error()));
    } else if (!last && info) {
        reply->value.emplace();
        readProgram(info->proplist, (*reply->value)[info->index]);
    }
}

// PipeWire's PulseAudio server names the program on the client of a stream
// that a program of PipeWire's own interface or of ALSA plays, not on the
// stream; a stream that names none of its own takes its client's.
PulsePlaybackInfo withProgram(const Playback &playback, const Programs &programs)
{
    // For example, a stream with binary "mpv" and no process ID, whose client has ID 4711 and
    // binary "sh", comes out as 4711 and "mpv". A stream with its own ID, or whose client isn't in
    // the map, is returned unchanged.
    PulsePlaybackInfo info = playback.info;
    const auto client = programs.find(playback.client);
    if (playback.namesItsProgram() || client == programs.end())
        return info;
    info.processID = client->second.processID;
    if (info.binary.isEmpty())
        info.binary = client->second.binary;
    return info;
}

// Microphones and monitors both arrive here. libpulse marks a source that monitors no sink with
// PA_INVALID_INDEX, which becomes an empty optional so that it can't be taken for a sink's index.
PulseDeviceInfo sourceDevice(const pa_source_info *info)
{
    return PulseDeviceInfo {
        .name = QString::fromUtf8(info->name),
        .monitorSource = QString(),
        .sampleRate = int(info->sample_spec.rate),
        .channels = int(info->sample_spec.channels),
        .index = info->index,
        .description = QString::fromUtf8(info->description),
        .monitorOfSink = info->monitor_of_sink != PA_INVALID_INDEX
            ? std::optional(info->monitor_of_sink)
            : std::nullopt,
    };
}

void sourceInfoArrived(pa_context *, const pa_source_info *info, int last, void *data)
{
    auto *reply = static_cast<Reply<PulseDeviceInfo> *>(data);
    if (last < 0)
        reply->answer(std::unexpected(reply->error()));
    else if (!last && info)
        reply->value = sourceDevice(info);
}

void sourceListArrived(pa_context *, const pa_source_info *info, int last, void *data)
{
    auto *reply = static_cast<Reply<std::vector<PulseDeviceInfo>> *>(data);
    if (!reply->value)
        reply->value.emplace();
    if (last < 0)
        reply->answer(std::unexpected(reply->error()));
    else if (!last && info)
        reply->value->push_back(sourceDevice(info));
}

} // namespace

// The loop must not be running yet, or its lock must be held: create() relies on the first,
// beside() on the second. The context copies the properties, so they are freed here whether or not
// it was made.
pa_context *PulseConnection::newContext(pa_threaded_mainloop *loop, const QString &clientName)
{
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, clientName.toUtf8().constData());
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "com.tesrano.desktop");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "com.tesrano.desktop");
    pa_context *context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop),
                                                       clientName.toUtf8().constData(), properties);
    pa_proplist_free(properties);
    return context;
}

std::expected<std::shared_ptr<PulseConnection>, PulseError>
PulseConnection::create(const QString &clientName)
{
    pa_threaded_mainloop *loop = pa_threaded_mainloop_new();
    if (!loop)
        return std::unexpected(PulseError { PA_ERR_INTERNAL });
    pa_context *context = newContext(loop, clientName);
    // No connection owns the loop yet, so it is freed by hand. Once the connection exists, its
    // destructor cleans up both, also when the thread fails to start below.
    if (!context) {
        pa_threaded_mainloop_free(loop);
        return std::unexpected(PulseError { PA_ERR_INTERNAL });
    }
    std::shared_ptr<PulseConnection> connection(new PulseConnection(loop, context, nullptr));
    if (pa_threaded_mainloop_start(loop) < 0)
        return std::unexpected(PulseError { PA_ERR_INTERNAL });
    return connection;
}

// Makes a second context on the thread of `running`. The new connection holds `running` alive,
// since the loop they share is stopped and freed by the one that created it.
std::expected<std::shared_ptr<PulseConnection>, PulseError>
PulseConnection::beside(std::shared_ptr<PulseConnection> running, const QString &clientName)
{
    PulseLock lock(running->m_loop);
    pa_context *context = newContext(running->m_loop, clientName);
    if (!context)
        return std::unexpected(PulseError { PA_ERR_INTERNAL });
    // Read before `running` is moved from: the order in which the constructor's arguments are
    // evaluated isn't fixed.
    pa_threaded_mainloop *loop = running->m_loop;
    return std::shared_ptr<PulseConnection>(new PulseConnection(loop, context, std::move(running)));
}

PulseConnection::PulseConnection(pa_threaded_mainloop *loop, pa_context *context,
                                 std::shared_ptr<PulseConnection> thread)
    : m_loop(loop), m_context(context), m_thread(std::move(thread))
{
    pa_context_set_state_callback(m_context, &PulseConnection::contextStateChanged, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context *context, pa_subscription_event_type_t event, uint32_t index, void *self) {
            serverEvent(context, int(event), index, self);
        },
        this);
}

// The connection that owns the loop must not be destroyed on the server's thread, because stopping
// the loop joins that thread.
PulseConnection::~PulseConnection()
{
    {
        // Disconnecting cancels what is still pending, which answers it.
        PulseLock lock(m_loop);
        // Cleared first, since disconnecting ends the context and contextStateChanged() would
        // otherwise report a loss that the owner brought about.
        m_lost = nullptr;
        pa_context_disconnect(m_context);
        // The callbacks go only after the disconnect: a connect() still under way gets its answer
        // through the state callback.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_unref(m_context);
    }
    // The loop belongs to the connection held in `m_thread`, which is let go after this body and
    // may still serve others. The owner goes on and stops the loop without the lock, as the thread
    // needs it to finish.
    if (m_thread)
        return;
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Works once per connection: a second call, during the attempt or after it, gets "bad state". The
// future ends when the context is ready or has failed.
QFuture<std::expected<void, PulseError>> PulseConnection::connect()
{
    PulseLock lock(m_loop);
    if (m_connecting || pa_context_get_state(m_context) != PA_CONTEXT_UNCONNECTED)
        return finished<void>(std::unexpected(PulseError { PA_ERR_BADSTATE }));
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return finished<void>(std::unexpected(lastError()));
    // The promise is made after the attempt began, but still under the lock, so the server's
    // thread can't report the outcome before there is a promise to take it.
    m_connecting.emplace();
    m_connecting->start();
    return m_connecting->future();
}

bool PulseConnection::connected() const
{
    PulseLock lock(m_loop);
    return pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

void PulseConnection::contextStateChanged(pa_context *context, void *data)
{
    auto *self = static_cast<PulseConnection *>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    // The streams are failed right after this, and whatever the loss
    // handlers call on the dead context meanwhile would leave "bad state" as
    // the reason they read.
    if (!PA_CONTEXT_IS_GOOD(state) && !self->m_endedWith)
        self->m_endedWith = self->lastError();
    // A failure while connecting belongs to the promise of connect() and isn't told as a loss. The
    // handler may replace itself or touch the connection, so nothing follows its call but the
    // reason read beforehand.
    if (!self->m_connecting && !PA_CONTEXT_IS_GOOD(state) && self->m_lost) {
        // Told once: the handler is gone after the report.
        auto lost = std::exchange(self->m_lost, nullptr);
        lost(self->lastError());
        return;
    }
    // The stages between unconnected and ready, such as authorizing, pass without effect.
    if (!self->m_connecting || !(state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)))
        return;
    // A continuation without a context runs within finish() and may use the
    // connection again: the promise is taken out first, so that it finds the
    // connection made or failed, and nothing of the connection is touched
    // after it.
    QPromise<std::expected<void, PulseError>> connecting = std::move(*self->m_connecting);
    self->m_connecting.reset();
    if (state == PA_CONTEXT_READY)
        connecting.addResult(std::expected<void, PulseError>());
    else
        connecting.addResult(std::unexpected(self->lastError()));
    connecting.finish();
}

// Once the context has ended, the reason kept at that moment is returned, however its error code
// has changed since.
PulseError PulseConnection::lastError() const
{
    if (m_endedWith)
        return *m_endedWith;
    const int code = pa_context_errno(m_context);
    return PulseError { code != PA_OK ? code : PA_ERR_CONNECTIONTERMINATED };
}

QFuture<std::expected<PulseServerInfo, PulseError>> PulseConnection::serverInfo()
{
    return request<PulseServerInfo>(m_loop, m_context, [this](auto *reply) {
        return pa_context_get_server_info(m_context, serverInfoArrived, reply);
    });
}

QFuture<std::expected<PulseDeviceInfo, PulseError>> PulseConnection::sinkInfo(const QString &name)
{
    // The lambda holds the key by reference, which is enough: request() runs it before returning,
    // and libpulse copies the name into its message.
    const QByteArray key = name.toUtf8();
    return request<PulseDeviceInfo>(m_loop, m_context, [this, &key](auto *reply) {
        return pa_context_get_sink_info_by_name(m_context, key.constData(), sinkInfoArrived, reply);
    });
}

QFuture<std::expected<PulseDeviceInfo, PulseError>> PulseConnection::sourceInfo(const QString &name)
{
    const QByteArray key = name.toUtf8();
    return request<PulseDeviceInfo>(m_loop, m_context, [this, &key](auto *reply) {
        return pa_context_get_source_info_by_name(m_context, key.constData(), sourceInfoArrived,
                                                  reply);
    });
}

QFuture<std::expected<std::vector<PulseDeviceInfo>, PulseError>> PulseConnection::sources()
{
    return request<std::vector<PulseDeviceInfo>>(m_loop, m_context, [this](auto *reply) {
        return pa_context_get_source_info_list(m_context, sourceListArrived, reply);
    });
}

QFuture<std::expected<PulseDeviceInfo, PulseError>> PulseConnection::sinkInfo(unsigned index)
{
    return request<PulseDeviceInfo>(m_loop, m_context, [this, index](auto *reply) {
        return pa_context_get_sink_info_by_index(m_context, index, sinkInfoArrived, reply);
    });
}

// The clients are asked after the streams: a stream's client is there as
// long as the stream is. The answers are joined on the server's thread.
QFuture<std::expected<std::vector<PulsePlaybackInfo>, PulseError>>
PulseConnection::playbackStreams()
{
    using Result = std::expected<std::vector<PulsePlaybackInfo>, PulseError>;
    return request<std::vector<Playback>>(m_loop, m_context,
                                          [this](auto *reply) {
                                              return pa_context_get_sink_input_info_list(
                                                  m_context, playbackListArrived, reply);
                                          })
        .then(QtFuture::Launch::Sync,
              [this](std::expected<std::vector<Playback>, PulseError> streams) {
                  // Only a successful first answer goes on to use the connection. When the
                  // destructor cancels the request, the error returns here without touching it.
                  if (!streams)
                      return finished<std::vector<PulsePlaybackInfo>>(
                          std::unexpected(streams.error()));
                  return request<Programs>(m_loop, m_context,
                                           [this](auto *reply) {
                                               return pa_context_get_client_info_list(
                                                   m_context, clientListArrived, reply);
                                           })
                      .then(QtFuture::Launch::Sync,
                            [streams = std::move(*streams)](
                                std::expected<Programs, PulseError> programs) -> Result {
                                std::vector<PulsePlaybackInfo> joined;
                                // A failed client query doesn't fail the whole: the streams are
                                // returned with just the programs they name themselves.
                                for (const Playback &each : streams)
                                    joined.push_back(
                                        withProgram(each, programs.value_or(Programs())));
                                return joined;
                            });
              })
        .unwrap();
}

QFuture<std::expected<PulsePlaybackInfo, PulseError>>
PulseConnection::playbackStream(unsigned index)
{
    using Result = std::expected<PulsePlaybackInfo, PulseError>;
    return request<Playback>(m_loop, m_context,
                             [this, index](auto *reply) {
                                 return pa_context_get_sink_input_info(m_context, index,
                                                                       playbackArrived, reply);
                             })
        .then(QtFuture::Launch::Sync,
              [this](std::expected<Playback, PulseError> stream) {
                  if (!stream)
                      return finished<PulsePlaybackInfo>(std::unexpected(stream.error()));
                  // Spares the second request when the stream gives its process ID or has no
                  // client to ask.
                  if (stream->namesItsProgram() || stream->client == PA_INVALID_INDEX)
                      return finished<PulsePlaybackInfo>(stream->info);
                  return request<Programs>(m_loop, m_context,
                                           [this, client = stream->client](auto *reply) {
                                               return pa_context_get_client_info(
                                                   m_context, client, clientArrived, reply);
                                           })
                      .then(QtFuture::Launch::Sync,
                            [stream
                             = *stream](std::expected<Programs, PulseError> programs) -> Result {
                                return withProgram(stream, programs.value_or(Programs()));
                            });
              })
        .unwrap();
}

// Needs a connection that is ready, as libpulse refuses to subscribe before. An empty handler ends
// the notices for the owner only: the subscription stays, and serverEvent() drops what arrives.
void PulseConnection::watchEvents(std::function<void(PulseEvent)> handler)
{
    PulseLock lock(m_loop);
    m_events = std::move(handler);
    if (!m_events)
        return;
    pa_operation *operation = pa_context_subscribe(
        m_context,
        pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK_INPUT),
        nullptr, nullptr);
    if (operation)
        pa_operation_unref(operation);
}

void PulseConnection::watchLoss(std::function<void(PulseError)> handler)
{
    PulseLock lock(m_loop);
    m_lost = std::move(handler);
}

// The version is agreed while connecting, so the answer means something only after connect() has
// succeeded.
bool PulseConnection::recordsSinglePlayback() const
{
    PulseLock lock(m_loop);
    // Recording one playback stream came with version 13 of the protocol.
    return pa_context_get_server_protocol_version(m_context) >= 13;
}

void PulseConnection::serverEvent(pa_context *, int event, unsigned index, void *data)
{
    auto *self = static_cast<PulseConnection *>(data);
    // A handler may replace itself through watchEvents(); the one called
    // lives here until it returns.
    const std::function<void(PulseEvent)> events = self->m_events;
    if (!events)
        return;
    // One number holds both parts: 0x22 is facility 0x02, a sink input, with type 0x20, removed.
    // "New" is type zero, so it can't be tested as a bit and is compared after masking.
    const int facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
        events({ PulseEvent::Kind::server, index });
    } else if (facility == PA_SUBSCRIPTION_EVENT_SINK_INPUT) {
        // Whatever is neither new nor removed counts as a change, which covers a stream that moved
        // to another sink or was paused.
        const PulseEvent::Kind kind = type == PA_SUBSCRIPTION_EVENT_NEW
            ? PulseEvent::Kind::playbackNew
            : type == PA_SUBSCRIPTION_EVENT_REMOVE ? PulseEvent::Kind::playbackRemoved
                                                   : PulseEvent::Kind::playbackChanged;
        events({ kind, index });
    }
}

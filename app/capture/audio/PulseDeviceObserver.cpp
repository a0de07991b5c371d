#include "PulseDeviceObserver.h"

#include "PulseLock.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop-api.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstdint>

namespace {

// How soon a server that is away is tried again: soon after it went, as a
// service manager restarts it within moments, and less often the longer it
// stays away, since the app may run for hours where none ever comes.
constexpr pa_usec_t firstRetry = 200 * PA_USEC_PER_MSEC;
constexpr pa_usec_t longestRetry = 3200 * PA_USEC_PER_MSEC;

// pipewire-pulse at times stops passing changes of the default devices on
// to a connection that is already open: it sends that connection no change
// event, and answers its reads with the old defaults, while a connection
// made afterwards reads the new ones. So while a session takes audio, under
// PipeWire, the watch's connection is made anew this often.
constexpr pa_usec_t renewalInterval = 2000 * PA_USEC_PER_MSEC;

} // namespace

// Everything here runs on the server's thread, under its lock.
struct PulseDeviceObserver::State {
    std::function<void()> changed;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_time_event *retry = nullptr;
    pa_usec_t retryInterval = firstRetry;
    pa_time_event *renewal = nullptr;
    bool closely = false;
    bool pipeWire = false;
    bool known = false;
    QString defaultSink;
    QString defaultSource;
    uint32_t sinkIndex = UINT32_MAX;
    uint32_t sourceIndex = UINT32_MAX;

    pa_mainloop_api *api() const { return pa_threaded_mainloop_get_api(loop); }

    // A context of its own each time: a lost one cannot connect again.
    void reconnect()
    {
        release();
        sinkIndex = UINT32_MAX;
        sourceIndex = UINT32_MAX;
        context = pa_context_new(api(), "Tesrano device watch");
        if (!context) {
            tryAgainLater();
            return;
        }
        pa_context_set_state_callback(context, &State::contextChanged, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            tryAgainLater();
    }

    void release()
    {
        if (!context)
            return;
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }

    // The lost context is released from the timer, not from within its own
    // callback.
    void tryAgainLater()
    {
        if (retry)
            return;
        timeval when {};
        pa_gettimeofday(&when);
        retry
            = api()->time_new(api(), pa_timeval_add(&when, retryInterval), &State::retryDue, this);
        retryInterval = std::min(2 * retryInterval, longestRetry);
    }

    void renewLater()
    {
        if (renewal || !closely || !pipeWire)
            return;
        timeval when {};
        pa_gettimeofday(&when);
        renewal = api()->time_new(api(), pa_timeval_add(&when, renewalInterval), &State::renewalDue,
                                  this);
    }

    void stopRenewing()
    {
        if (renewal)
            api()->time_free(renewal);
        renewal = nullptr;
    }

    static void renewalDue(pa_mainloop_api *api, pa_time_event *event, const timeval *, void *data)
    {
        auto *self = static_cast<State *>(data);
        api->time_free(event);
        self->renewal = nullptr;
        // A server that is away is already being tried again.
        if (!self->retry)
            self->reconnect();
        self->renewLater();
    }

    static void retryDue(pa_mainloop_api *api, pa_time_event *event, const timeval *, void *data)
    {
        auto *self = static_cast<State *>(data);
        api->time_free(event);
        self->retry = nullptr;
        self->reconnect();
    }

    static void contextChanged(pa_context *context, void *data)
    {
        auto *self = static_cast<State *>(data);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            self->tryAgainLater();
        if (state == PA_CONTEXT_READY) {
            self->retryInterval = firstRetry;
            pa_context_set_subscribe_callback(context, &State::event, self);
            const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER
                                                                  | PA_SUBSCRIPTION_MASK_SINK
                                                                  | PA_SUBSCRIPTION_MASK_SOURCE);
            unref(pa_context_subscribe(context, mask, nullptr, nullptr));
            self->readDefaults();
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    static void unref(pa_operation *operation)
    {
        if (operation)
            pa_operation_unref(operation);
    }

    void readDefaults() { unref(pa_context_get_server_info(context, &State::serverInfo, this)); }

    static void serverInfo(pa_context *context, const pa_server_info *info, void *data)
    {
        auto *self = static_cast<State *>(data);
        if (!info)
            return;
        const QString sink = QString::fromUtf8(info->default_sink_name);
        const QString source = QString::fromUtf8(info->default_source_name);
        const bool moved
            = self->known && (sink != self->defaultSink || source != self->defaultSource);
        self->known = true;
        self->defaultSink = sink;
        self->defaultSource = source;
        self->pipeWire = QString::fromUtf8(info->server_name).contains(QStringLiteral("PipeWire"));
        self->renewLater();
        unref(pa_context_get_sink_info_by_name(context, info->default_sink_name, &State::sinkInfo,
                                               self));
        unref(pa_context_get_source_info_by_name(context, info->default_source_name,
                                                 &State::sourceInfo, self));
        if (moved)
            self->changed();
    }

    static void sinkInfo(pa_context *, const pa_sink_info *info, int last, void *data)
    {
        if (last == 0 && info)
            static_cast<State *>(data)->sinkIndex = info->index;
    }

    static void sourceInfo(pa_context *, const pa_source_info *info, int last, void *data)
    {
        if (last == 0 && info)
            static_cast<State *>(data)->sourceIndex = info->index;
    }

    static void event(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *data)
    {
        auto *self = static_cast<State *>(data);
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            self->readDefaults();
            return;
        }
        if (kind != PA_SUBSCRIPTION_EVENT_REMOVE)
            return;
        const bool inUse = (facility == PA_SUBSCRIPTION_EVENT_SINK && index == self->sinkIndex)
            || (facility == PA_SUBSCRIPTION_EVENT_SOURCE && index == self->sourceIndex);
        if (inUse) {
            self->sinkIndex = facility == PA_SUBSCRIPTION_EVENT_SINK ? UINT32_MAX : self->sinkIndex;
            self->sourceIndex
                = facility == PA_SUBSCRIPTION_EVENT_SOURCE ? UINT32_MAX : self->sourceIndex;
            self->changed();
        }
    }
};

PulseDeviceObserver::PulseDeviceObserver(std::function<void()> changed)
    : m_state(std::make_unique<State>())
{
    m_state->changed = std::move(changed);
}

PulseDeviceObserver::~PulseDeviceObserver()
{
    if (!m_state->loop)
        return;
    {
        PulseLock lock(m_state->loop);
        if (m_state->retry)
            m_state->api()->time_free(m_state->retry);
        m_state->stopRenewing();
        m_state->release();
    }
    pa_threaded_mainloop_stop(m_state->loop);
    pa_threaded_mainloop_free(m_state->loop);
}

bool PulseDeviceObserver::start()
{
    if (m_state->loop)
        return false;
    m_state->loop = pa_threaded_mainloop_new();
    if (!m_state->loop || pa_threaded_mainloop_start(m_state->loop) < 0)
        return false;
    // A server that is not there yet (a login's first moments, a restart)
    // is tried again until it is, as one that goes away later is.
    PulseLock lock(m_state->loop);
    m_state->reconnect();
    return true;
}

void PulseDeviceObserver::watchClosely(bool closely)
{
    if (!m_state->loop)
        return;
    PulseLock lock(m_state->loop);
    m_state->closely = closely;
    if (closely)
        m_state->renewLater();
    else
        m_state->stopRenewing();
}

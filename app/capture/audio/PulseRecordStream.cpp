#include "PulseRecordStream.h"

#include "PulseLock.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>

PulseRecordStream::PulseRecordStream(std::shared_ptr<PulseConnection> connection, Options options)
    : m_connection(std::move(connection)), m_options(std::move(options))
{
}

PulseRecordStream::~PulseRecordStream()
{
    stop();
}

QFuture<std::expected<void, PulseError>> PulseRecordStream::start(Samples samples, Failure failed)
{
    PulseLock lock(m_connection->mainloop());
    QPromise<std::expected<void, PulseError>> promise;
    promise.start();
    QFuture<std::expected<void, PulseError>> future = promise.future();
    const pa_sample_spec spec { PA_SAMPLE_FLOAT32NE, uint32_t(m_options.sampleRate),
                                uint8_t(m_options.channels) };
    if (m_stream || !pa_sample_spec_valid(&spec)) {
        promise.addResult(
            std::unexpected(PulseError { m_stream ? PA_ERR_BADSTATE : PA_ERR_INVALID }));
        promise.finish();
        return future;
    }
    pa_proplist *properties = pa_proplist_new();
    // Mixers list the stream as the app's recording; "production" asks no
    // policy module to duck or cork other streams, as "phone" would.
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "production");
    m_stream = pa_stream_new_with_proplist(m_connection->context(), "Tesrano capture", &spec,
                                           nullptr, properties);
    pa_proplist_free(properties);
    if (m_stream && m_options.playback
        && pa_stream_set_monitor_stream(m_stream, *m_options.playback) < 0) {
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (!m_stream) {
        promise.addResult(std::unexpected(m_connection->lastError()));
        promise.finish();
        return future;
    }
    m_samples = std::move(samples);
    m_failed = std::move(failed);
    m_starting.emplace(std::move(promise));
    pa_stream_set_state_callback(m_stream, &PulseRecordStream::stateChanged, this);
    pa_stream_set_read_callback(m_stream, &PulseRecordStream::readable, this);
    if (m_options.playback)
        pa_stream_set_moved_callback(m_stream, &PulseRecordStream::moved, this);

    const auto fragment = uint32_t(std::size_t(m_options.fragmentFrames) * pa_frame_size(&spec));
    m_fragmentBytes = fragment;
    m_pending.reserve(2 * fragment);
    const pa_buffer_attr attributes { uint32_t(-1), uint32_t(-1), uint32_t(-1), uint32_t(-1),
                                      fragment };
    int flags = PA_STREAM_ADJUST_LATENCY;
    if (m_options.pinned)
        flags |= PA_STREAM_DONT_MOVE;
    const QByteArray source = m_options.source.toUtf8();
    if (pa_stream_connect_record(m_stream, source.isEmpty() ? nullptr : source.constData(),
                                 &attributes, pa_stream_flags_t(flags))
        < 0)
        finishStart(std::unexpected(m_connection->lastError()));
    return future;
}

void PulseRecordStream::stop()
{
    // The start's continuation may end the owner of this stream, and so the
    // stream itself: the lock is held through a connection of its own, and
    // the start is finished last.
    const std::shared_ptr<PulseConnection> connection = m_connection;
    PulseLock lock(connection->mainloop());
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_moved_callback(m_stream, nullptr, nullptr);
        switch (pa_stream_get_state(m_stream)) {
        case PA_STREAM_CREATING:
            // The server has not answered yet, and a stream is disconnected
            // only once it has: left alone now, it would record on the
            // server until the connection ends. It is disconnected, and
            // released, when the answer comes.
            pa_stream_set_state_callback(m_stream, &PulseRecordStream::abandonedStateChanged,
                                         nullptr);
            break;
        case PA_STREAM_READY:
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            break;
        default:
            pa_stream_unref(m_stream);
            break;
        }
        m_stream = nullptr;
    }
    m_samples = nullptr;
    m_failed = nullptr;
    finishStart(std::unexpected(PulseError { PA_ERR_BADSTATE }));
}

void PulseRecordStream::abandonedStateChanged(pa_stream *stream, void *)
{
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        pa_stream_disconnect(stream);
        return;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        return;
    default:
        return;
    }
}

// Continuations without a context run within finish(), on this thread, and
// may stop this stream again or destroy it: the promise is taken out before
// it is finished, and nothing of this stream is touched afterwards.
void PulseRecordStream::finishStart(std::expected<void, PulseError> result)
{
    if (!m_starting)
        return;
    QPromise<std::expected<void, PulseError>> starting = std::move(*m_starting);
    m_starting.reset();
    starting.addResult(std::move(result));
    starting.finish();
}

void PulseRecordStream::stateChanged(pa_stream *stream, void *data)
{
    auto *self = static_cast<PulseRecordStream *>(data);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        // PipeWire connects the recording of a stream that has already ended
        // to another device, such as the microphone, instead of failing it.
        if (self->onItsSource())
            self->finishStart({});
        else
            self->fail(PulseError { PA_ERR_NOENTITY });
        return;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        self->fail(self->m_connection->lastError());
        return;
    default:
        return;
    }
}

// A recording of one stream that the server moves follows nothing it was
// asked to: it is told as ended, and its owner looks where the stream
// plays now.
void PulseRecordStream::moved(pa_stream *, void *data)
{
    auto *self = static_cast<PulseRecordStream *>(data);
    if (!self->onItsSource())
        self->fail(PulseError { PA_ERR_NOENTITY });
}

bool PulseRecordStream::onItsSource() const
{
    if (!m_options.playback || m_options.source.isEmpty())
        return true;
    const char *device = pa_stream_get_device_name(m_stream);
    return device && m_options.source == QString::fromUtf8(device);
}

// What a failed stream still hands over is no longer what it was asked to
// record (a stream a mixer moved records another device's sound until it is
// stopped): the samples stop with the failure.
void PulseRecordStream::fail(PulseError error)
{
    m_samples = nullptr;
    m_pending.clear();
    if (m_starting) {
        finishStart(std::unexpected(error));
    } else if (m_failed) {
        // Told once: the handler is gone after the first report.
        Failure failed = std::move(m_failed);
        m_failed = nullptr;
        failed(error);
    }
}

void PulseRecordStream::readable(pa_stream *stream, std::size_t, void *data)
{
    auto *self = static_cast<PulseRecordStream *>(data);
    // The server mostly hands over a whole fragment in one piece: that goes
    // out straight from the server's memory, and the pipeline's copy is the
    // only one. Small pieces, which come often and many at once when another
    // client of the device asks for a short latency, are gathered to a
    // fragment unless they are mixed, as every buffer costs the pipeline a
    // wake-up; those that are mixed are gathered to all that came.
    // What is readable changes only on this thread, so it is asked once:
    // every call into the library costs a system call of its own.
    const bool mixed = !self->m_options.wholeFragments;
    std::size_t readable = pa_stream_readable_size(stream);
    if (readable == std::size_t(-1))
        return;
    while (readable > 0) {
        const void *samples = nullptr;
        std::size_t size = 0;
        if (pa_stream_peek(stream, &samples, &size) < 0 || size == 0)
            break;
        const bool whole = size == readable;
        readable -= std::min(size, readable);
        if (samples) {
            const std::span piece(static_cast<const std::byte *>(samples), size);
            if (mixed && self->m_pending.empty() && whole)
                self->hand(piece);
            else if (mixed)
                self->m_pending.insert(self->m_pending.end(), piece.begin(), piece.end());
            else
                self->take(piece);
        } else if (mixed) {
            // A hole: the stretch the server had nothing for is silence.
            self->m_pending.resize(self->m_pending.size() + size, std::byte { 0 });
        }
        pa_stream_drop(stream);
    }
    if (mixed && !self->m_pending.empty()) {
        self->hand(self->m_pending);
        self->m_pending.clear();
    }
}

void PulseRecordStream::hand(std::span<const std::byte> samples)
{
    if (m_samples)
        m_samples(samples);
}

void PulseRecordStream::take(std::span<const std::byte> piece)
{
    if (m_pending.empty() && piece.size() >= m_fragmentBytes) {
        hand(piece);
        return;
    }
    m_pending.insert(m_pending.end(), piece.begin(), piece.end());
    if (m_pending.size() < m_fragmentBytes)
        return;
    hand(m_pending);
    m_pending.clear();
}

std::optional<unsigned> PulseRecordStream::index() const
{
    PulseLock lock(m_connection->mainloop());
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY)
        return std::nullopt;
    return pa_stream_get_index(m_stream);
}

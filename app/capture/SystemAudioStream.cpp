/*
 * Opens a recording in steps that each suspend: connect, ask for the default sink, find its
 * monitor, start the stream. A stop or destruction can fall into any of these waits, so self and
 * m_stopped are checked before the work goes on. Server changes and stream errors are queued to
 * this object's thread, where m_followTurn and m_streamSerial tell current events from overtaken
 * ones. Stop and failure are final, as their flags are not cleared again.
 */
#include "SystemAudioStream.h"

#include "AudioPipeline.h"
#include "PulseDevices.h"
#include "PulseRecordStream.h"

#include "async/Clock.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <pulse/def.h>

SystemAudioStream::SystemAudioStream(AudioPipeline &pipeline, const Clock &clock)
    : m_pipeline(pipeline), m_clock(clock)
{
}

SystemAudioStream::~SystemAudioStream()
{
    stop();
}

QCoro::Task<std::expected<void, AudioCaptureFailure>> SystemAudioStream::start()
{
    // Turns null if the object is destroyed during an await; it is tested first because m_stopped
    // is itself a member.
    QPointer self(this);
    auto connection = PulseConnection::create(QStringLiteral("Tesrano"));
    if (!connection)
        co_return std::unexpected(toPlatformError(connection.error()));
    m_connection = *connection;
    const auto connected = co_await m_connection->connect();
    if (!self || m_stopped)
        co_return std::unexpected(CaptureCancelled {});
    if (!connected)
        co_return std::unexpected(toPlatformError(connected.error()));
    m_connection->watchServer([this] {
        QMetaObject::invokeMethod(
            this, [this] { followDefaultSink(); }, Qt::QueuedConnection);
    });

    const auto server = co_await m_connection->serverInfo();
    if (!self || m_stopped)
        co_return std::unexpected(CaptureCancelled {});
    if (!server)
        co_return std::unexpected(toPlatformError(server.error()));
    const auto recording = co_await record(server->defaultSink);
    if (!self || m_stopped)
        co_return std::unexpected(CaptureCancelled {});
    if (!recording)
        co_return std::unexpected(toPlatformError(recording.error()));
    co_return {};
}

// Opens a stream on the sink's monitor and, once it records, puts it in
// place of the current one.
QCoro::Task<std::expected<void, PulseError>> SystemAudioStream::record(QString sink)
{
    QPointer self(this);
    // This copy keeps the connection alive through the awaits even when stop() resets the member.
    std::shared_ptr<PulseConnection> connection = m_connection;
    const auto monitor = co_await PulseDevices::sinkMonitor(connection, sink);
    if (!self || m_stopped)
        co_return std::unexpected(PulseError { PA_ERR_BADSTATE });
    if (!monitor)
        co_return std::unexpected(monitor.error());

    // Taken before the start, so errors of the previous stream stop counting: once this is 2,
    // streamFailed(1, ...) returns at once.
    const std::uint64_t serial = ++m_streamSerial;
    const PcmFormat format { SampleFormat::float32, double(monitor->sampleRate),
                             monitor->channels };
    // Pinned: when the sink goes away the server must not move the stream to
    // another source, such as the microphone.
    auto stream = std::make_unique<PulseRecordStream>(
        connection,
        PulseRecordStream::Options { monitor->name, monitor->sampleRate, monitor->channels, 0.02,
                                     true });
    // Until the start ends only this coroutine owns the stream; stop() reaches it through this
    // pointer.
    m_starting = stream.get();
    const auto started = co_await stream->start(
        [pipeline = &m_pipeline, clock = &m_clock, format](std::span<const std::byte> samples) {
            // Does not go through this object, so pipeline and clock must outlive the stream.
            pipeline->submit(samples, format, Track::system, clock->uptime());
        },
        [this, serial](PulseError error) {
            QMetaObject::invokeMethod(
                this, [this, serial, error] { streamFailed(serial, error); }, Qt::QueuedConnection);
        });
    // A later record() may have entered its own stream here, which must stay.
    if (self && m_starting == stream.get())
        m_starting = nullptr;
    if (!self || m_stopped)
        co_return std::unexpected(PulseError { PA_ERR_BADSTATE });
    if (!started)
        co_return std::unexpected(started.error());
    // The old stream records until the new one has started.
    if (m_record)
        m_record->stop();
    m_record = std::move(stream);
    m_sink = sink;
    m_source = monitor->name;
    co_return {};
}

QCoro::Task<> SystemAudioStream::followDefaultSink()
{
    QPointer self(this);
    if (m_stopped || m_failed || !m_record)
        co_return;
    // With changes 4 and 5 under way, turn 4 finds m_followTurn at 5 after its await and gives up.
    const std::uint64_t turn = ++m_followTurn;
    const auto server = co_await m_connection->serverInfo();
    // A lost connection is told by the stream itself.
    if (!self || m_stopped || m_failed || turn != m_followTurn || !server
        || server->defaultSink == m_sink)
        co_return;
    const auto recording = co_await record(server->defaultSink);
    if (!self || m_stopped || m_failed || turn != m_followTurn)
        co_return;
    // A failed move ends the whole capture: report() also stops the old stream.
    if (!recording)
        report(recording.error());
}

QCoro::Task<> SystemAudioStream::streamFailed(std::uint64_t stream, PulseError error)
{
    QPointer self(this);
    if (m_stopped || m_failed || stream != m_streamSerial)
        co_return;
    if (error.code == PA_ERR_KILLED) {
        // The server kills a pinned stream also when its device goes away;
        // that is a device gone, not a stream ended by the user.
        const auto source = co_await m_connection->sourceInfo(m_source);
        if (!self || m_stopped || m_failed || stream != m_streamSerial)
            co_return;
        if (!source && source.error().code == PA_ERR_NOENTITY)
            error = PulseError { PA_ERR_NOENTITY };
    }
    report(error);
}

void SystemAudioStream::report(PulseError error)
{
    // Set before the handler runs, so later events return early and the failure is told once.
    m_failed = true;
    if (m_record)
        m_record->stop();
    if (onFailure)
        onFailure(toSourceFailure(error));
}

void SystemAudioStream::stop()
{
    // Set first, so that a coroutine resuming later sees the stop.
    m_stopped = true;
    if (m_starting)
        m_starting->stop();
    m_starting = nullptr;
    if (m_record)
        m_record->stop();
    m_record.reset();
    // The handler captures this object, and a waiting record() may keep the connection alive for
    // longer, so it is removed explicitly.
    if (m_connection)
        m_connection->watchServer(nullptr);
    m_connection.reset();
}

std::optional<unsigned> SystemAudioStream::index() const
{
    return m_record ? m_record->index() : std::nullopt;
}

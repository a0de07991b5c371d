/*
 * Captures the computer's sound by one of two routes: start() hands the selection to a
 * PlaybackCapture, or records the default sink's monitor through record(). The first route can
 * turn into the second while running, when the server refuses single streams. Handlers from the
 * connection and the record stream post to this object's thread, where m_stopped, m_failed and two
 * counters decide whether the news still matters. Errors after the start end in report(), which
 * tells the owner. After stop() the object cannot be started again.
 */
#include "SystemAudioStream.h"

#include "AudioPipeline.h"
#include "PlaybackCapture.h"
#include "PulseDevices.h"
#include "PulseRecordStream.h"

#include "async/Clock.h"

#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <pulse/def.h>

SystemAudioStream::SystemAudioStream(AudioPipeline &pipeline, const Clock &clock,
                                     std::shared_ptr<PulseConnection> connection,
                                     AudioProcessSelection selection, bool wholeOutput)
    : m_pipeline(pipeline), m_clock(clock), m_selection(std::move(selection)),
      m_wholeOutput(wholeOutput), m_connection(std::move(connection))
{
}

SystemAudioStream::~SystemAudioStream()
{
    stop();
}

QCoro::Task<std::expected<void, AudioCaptureFailure>> SystemAudioStream::start()
{
    // The owner may destroy this object during any co_await. After each one, `self` is tested
    // before any member is read, and m_stopped then catches a stop() that left the object alive.
    QPointer self(this);
    if (m_stopped)
        co_return std::unexpected(CaptureCancelled {});
    // The flags are tested when the queued call runs, not when it is posted, so a loss that
    // arrives just before stop() is dropped. With `this` as context, Qt also drops the call if the
    // object is gone.
    m_connection->watchLoss([this](PulseError error) {
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                if (!m_stopped && !m_failed)
                    report(error);
            },
            Qt::QueuedConnection);
    });

    if (!m_wholeOutput && !m_connection->recordsSinglePlayback()) {
        if (m_selection.singlePrograms())
            co_return std::unexpected(CaptureError::appAudioUnavailable);
        m_wholeOutput = true;
    }
    // recordWholeOutput() gives PA_ERR_BADSTATE when stopped meanwhile; testing m_stopped before
    // the result turns that into a cancellation rather than a server error.
    if (m_wholeOutput) {
        const auto recording = co_await recordWholeOutput();
        if (!self || m_stopped)
            co_return std::unexpected(CaptureCancelled {});
        if (!recording)
            co_return std::unexpected(toPlatformError(recording.error()));
        co_return {};
    }

    m_playback = std::make_unique<PlaybackCapture>(m_pipeline, m_clock, m_connection, m_selection);
    m_playback->onFailure = [this](PulseError error) { playbackFailed(error); };
    const auto started = co_await m_playback->start();
    if (!self || m_stopped)
        co_return std::unexpected(CaptureCancelled {});
    if (!started)
        co_return std::unexpected(toPlatformError(started.error()));
    co_return {};
}

// Shared by start() and fallBack(). Only the whole output needs the server's notices, as they tell
// of a changed default sink.
QCoro::Task<std::expected<void, PulseError>> SystemAudioStream::recordWholeOutput()
{
    QPointer self(this);
    m_connection->watchEvents([this](PulseEvent event) {
        if (event.kind == PulseEvent::Kind::server)
            QMetaObject::invokeMethod(
                this, [this] { followDefaultSink(); }, Qt::QueuedConnection);
    });
    const auto server = co_await m_connection->serverInfo();
    if (!self || m_stopped)
        co_return std::unexpected(PulseError { PA_ERR_BADSTATE });
    if (!server)
        co_return std::unexpected(server.error());
    co_return co_await record(server->defaultSink);
}

// A server that refuses to record one stream after all still records the
// whole output for a selection of every program but this app.
void SystemAudioStream::playbackFailed(PulseError error)
{
    if (m_stopped || m_failed)
        return;
    // Only "not supported" leads to the fallback; any other error ends the capture. A selection of
    // single programs ends too, since the whole output would include programs that were not
    // chosen.
    if (error.code != PA_ERR_NOTSUPPORTED) {
        report(error);
        return;
    }
    if (m_selection.singlePrograms()) {
        report(error);
        return;
    }
    // Stopped, not destroyed: this runs within its report.
    m_playback->stop();
    // From here on indexes() reads m_record instead of the stopped playback capture.
    m_wholeOutput = true;
    // Not awaited: fallBack() carries on by itself and reports its own failure.
    fallBack();
}

QCoro::Task<> SystemAudioStream::fallBack()
{
    QPointer self(this);
    const auto recording = co_await recordWholeOutput();
    if (!self || m_stopped || m_failed)
        co_return;
    if (!recording)
        report(recording.error());
}

// Opens a stream on the sink's monitor and, once it records, puts it in
// place of the current one.
QCoro::Task<std::expected<void, PulseError>> SystemAudioStream::record(QString sink)
{
    QPointer self(this);
    std::shared_ptr<PulseConnection> connection = m_connection;
    const auto monitor = co_await PulseDevices::sinkMonitor(connection, sink);
    if (!self || m_stopped)
        co_return std::unexpected(PulseError { PA_ERR_BADSTATE });
    if (!monitor)
        co_return std::unexpected(monitor.error());

    // Counted up before the start, so a late failure of the stream being replaced no longer
    // counts. With stream 1 recording, a switch sets the serial to 2, and streamFailed(1, ...)
    // returns at once.
    const std::uint64_t serial = ++m_streamSerial;
    const PcmFormat format { SampleFormat::float32, double(monitor->sampleRate),
                             monitor->channels };
    // Pinned: when the sink goes away the server must not move the stream to
    // another source, such as the microphone.
    auto stream = std::make_unique<PulseRecordStream>(
        connection,
        PulseRecordStream::Options { .source = monitor->name,
                                     .sampleRate = monitor->sampleRate,
                                     .channels = monitor->channels,
                                     .pinned = true });
    // The stream belongs to this coroutine until it records; the plain pointer lets stop() reach
    // it meanwhile.
    m_starting = stream.get();
    // The samples handler runs on the server's thread and captures the pipeline and clock, not
    // this object. The failure handler only posts, and carries its serial along.
    const auto started = co_await stream->start(
        [pipeline = &m_pipeline, clock = &m_clock, format](std::span<const std::byte> samples) {
            pipeline->submit(samples, format, Track::system, clock->uptime());
        },
        [this, serial](PulseError error) {
            QMetaObject::invokeMethod(
                this, [this, serial, error] { streamFailed(serial, error); }, Qt::QueuedConnection);
        });
    // Cleared only if it still points to this stream: stop() may have emptied it, or another
    // record() may have set its own.
    if (self && m_starting == stream.get())
        m_starting = nullptr;
    if (!self || m_stopped)
        co_return std::unexpected(PulseError { PA_ERR_BADSTATE });
    if (!started)
        co_return std::unexpected(started.error());
    // Reached only after a successful start, so m_record, m_sink and m_source change together and
    // describe the same stream.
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
    // Notices can come faster than the server answers, and the newest wins: if turn 1 is still
    // waiting when turn 2 begins, turn 1 finds m_followTurn at 2 and gives up.
    const std::uint64_t turn = ++m_followTurn;
    const auto server = co_await m_connection->serverInfo();
    // A lost connection is told by the stream itself.
    if (!self || m_stopped || m_failed || turn != m_followTurn || !server
        || server->defaultSink == m_sink)
        co_return;
    // PipeWire names a new default before it kills a recording whose device
    // went away; that is still a device gone, not a move to follow.
    const std::uint64_t stream = m_streamSerial;
    const bool deviceGone = co_await PulseDevices::gone(m_connection, m_source);
    // A changed serial means m_source was asked about for a stream that is no longer the current
    // one, so the answer is void.
    if (!self || m_stopped || m_failed || turn != m_followTurn || stream != m_streamSerial)
        co_return;
    if (deviceGone) {
        report(PulseError { PA_ERR_NOENTITY });
        co_return;
    }
    const auto recording = co_await record(server->defaultSink);
    if (!self || m_stopped || m_failed || turn != m_followTurn)
        co_return;
    if (!recording)
        report(recording.error());
}

QCoro::Task<> SystemAudioStream::streamFailed(std::uint64_t stream, PulseError error)
{
    QPointer self(this);
    if (m_stopped || m_failed || stream != m_streamSerial)
        co_return;
    // The matching serial ensures that m_source still names the device of the stream that failed.
    // It is tested again afterwards, as a switch may begin during the wait.
    const PulseError ended = co_await PulseDevices::streamEnd(m_connection, m_source, error);
    if (!self || m_stopped || m_failed || stream != m_streamSerial)
        co_return;
    report(ended);
}

void SystemAudioStream::report(PulseError error)
{
    // Set before anything is stopped and never cleared, so failures still queued find it and
    // return: the owner is told once.
    m_failed = true;
    if (m_playback)
        m_playback->stop();
    if (m_record)
        m_record->stop();
    // The owner may replace this stream within its handler: the handler is
    // called from a copy, and nothing of this stream is touched after it.
    if (const auto failed = onFailure)
        failed(toSourceFailure(error));
}

void SystemAudioStream::stop()
{
    m_stopped = true;
    if (m_playback)
        m_playback->stop();
    m_playback.reset();
    // This stream is owned by the waiting record(), so it is stopped but not deleted here.
    // Stopping finishes its start with an error, and the coroutine then sees m_stopped and
    // returns.
    if (m_starting)
        m_starting->stop();
    m_starting = nullptr;
    if (m_record)
        m_record->stop();
    m_record.reset();
    // Null on a second call, such as the destructor's after an explicit stop(). The handlers
    // capture this object and the connection may outlive it, so they are removed before it is let
    // go.
    if (m_connection) {
        m_connection->watchEvents(nullptr);
        m_connection->watchLoss(nullptr);
    }
    m_connection.reset();
}

std::vector<unsigned> SystemAudioStream::indexes() const
{
    if (m_playback && !m_wholeOutput)
        return m_playback->recordingIndexes();
    std::vector<unsigned> indexes;
    // A stream that is not ready has no index, so the list can be empty even while m_record is
    // set.
    if (m_record) {
        if (const auto index = m_record->index())
            indexes.push_back(*index);
    }
    return indexes;
}

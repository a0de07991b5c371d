/*
 * Runs a microphone stream and a computer audio stream that feed one pipeline, normally over one
 * connection. m_operation names the run, and each track has a generation that names its current
 * stream. A stop, a newer start or a restart can come in during an await, so the starting code
 * compares its own ids with the members afterwards and ends as cancelled when they differ.
 * Resetting an id is thus how stop() and the restarts call off work in progress and silence late
 * failures.
 */
#include "AudioCaptureService.h"

#include "AudioProcessSelection.h"
#include "MicrophoneStream.h"
#include "ProcessTree.h"
#include "PulseConnection.h"
#include "PulseDevices.h"
#include "SourceFailureRecord.h"
#include "SystemAudioStream.h"

#include "async/Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <qcoro/qcorofuture.h>

#include <pulse/def.h>

namespace {

// What people call the device: its description, or its name where it has
// none.
QString describe(const PulseDeviceInfo &device)
{
    return device.description.isEmpty() ? device.name : device.description;
}

} // namespace

AudioCaptureService::AudioCaptureService(Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_pipeline(std::make_unique<AudioPipeline>())
{
}

// Stops the streams while the pipeline they were given still exists; unlike stop(), it flushes
// nothing.
AudioCaptureService::~AudioCaptureService()
{
    if (m_microphone)
        m_microphone->stop();
    if (m_stream)
        m_stream->stop();
}

QCoro::Task<bool> AudioCaptureService::requestMicrophoneForSetup()
{
    co_return microphoneAuthorized();
}

QString AudioCaptureService::microphoneState() const
{
    return QStringLiteral("Authorized; verify with source meter");
}

QCoro::Task<std::expected<void, AudioCaptureFailure>>
AudioCaptureService::start(QSet<Track> sources, std::optional<ContentFilter> filter)
{
    QPointer self(this);
    const QUuid operation = QUuid::createUuid();
    // Overtakes a start still in progress, which finds another id at its next check and ends as
    // cancelled.
    m_operation = operation;
    m_sourceFailed = false;
    if (sources.contains(Track::microphone) && !microphoneAuthorized())
        co_return std::unexpected(CaptureError::setupRequired);
    m_pipeline->start();

    if (sources.contains(Track::microphone)) {
        // Cleared so that restartMicrophone() is refused until a microphone has started in this
        // run.
        m_microphoneSource.clear();
        const auto started = co_await startMicrophone(operation, false);
        if (!self)
            co_return std::unexpected(CaptureCancelled {});
        if (!started)
            co_return co_await failStart(operation, started.error());
        if (m_operation != operation)
            co_return std::unexpected(CaptureCancelled {});
    }

    if (sources.contains(Track::system)) {
        // The microphone may be running by now, so this failure also goes through failStart(),
        // which stops it.
        if (!filter)
            co_return co_await failStart(operation, CaptureError::selectSource);
        const auto started = co_await startComputerAudio(*filter, operation);
        if (!self)
            co_return std::unexpected(CaptureCancelled {});
        if (!started)
            co_return co_await failStart(operation, started.error());
    }
    co_return {};
}

QCoro::Task<std::expected<void, AudioCaptureFailure>>
AudioCaptureService::failStart(QUuid operation, AudioCaptureFailure failure)
{
    // When a newer run has taken over, stop() would end that one instead.
    if (m_operation == operation)
        co_await stop();
    co_return std::unexpected(failure);
}

QCoro::Task<> AudioCaptureService::stop()
{
    // The ids go first, so that a start resuming later, or a failure already queued, no longer
    // matches.
    m_operation.reset();
    m_systemGeneration.reset();
    m_microphoneGeneration.reset();
    // The sources stop first, so that everything they captured can still be
    // converted and delivered before the pipeline closes.
    if (auto microphone = std::exchange(m_microphone, nullptr))
        microphone->stop();
    if (auto stream = std::exchange(m_stream, nullptr))
        stream->stop();
    m_connection.reset();
    m_pipeline->flush();
    m_pipeline->stop();
    co_return;
}

// A trial run: starts both tracks, lets them record for one second, stops them and reports whether
// either source failed in that time.
QCoro::Task<std::expected<void, AudioCaptureFailure>>
AudioCaptureService::verifySetup(ContentFilter filter)
{
    QPointer self(this);
    const QSet<Track> both { Track::microphone, Track::system };
    const auto started = co_await start(both, std::optional<ContentFilter>(filter));
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    if (!started) {
        // start() can fail with m_operation set but without failStart(), as when the microphone is
        // not authorized; this clears it. After failStart() there is no stream left to stop.
        co_await stop();
        co_return std::unexpected(started.error());
    }
    co_await m_clock.sleep(1.0);
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    // Each track has its own flag: report() sets the first, microphoneStopped() the second.
    const bool failed = m_sourceFailed || m_microphoneFailed;
    co_await stop();
    if (failed)
        co_return std::unexpected(CaptureError::sourceGone);
    co_return {};
}

// The connection of the run, or a new one where there is none or it was
// lost (the server went away); a track that still records through a lost one
// keeps it until it stops. The caller keeps it for the run once it finds its
// run still current.
QCoro::Task<std::expected<AudioCaptureService::Connected, AudioCaptureFailure>>
AudioCaptureService::connection()
{
    QPointer self(this);
    if (m_connection && m_connection->connected())
        co_return Connected { m_connection };
    auto made = PulseConnection::create(QStringLiteral("Tesrano"));
    if (!made)
        co_return std::unexpected(toPlatformError(made.error()));
    // Owned by this coroutine until it returns, so giving up on the way lets the new connection
    // go.
    const std::shared_ptr<PulseConnection> connection = *made;
    const auto connected = co_await connection->connect();
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    if (!connected)
        co_return std::unexpected(toPlatformError(connected.error()));
    co_return Connected { connection };
}

// A start takes the microphone the server offers now; a restart the device
// the run started on, which is "no such entity" once it is gone.
QCoro::Task<std::expected<void, AudioCaptureFailure>>
AudioCaptureService::startMicrophone(QUuid operation, bool sameDevice)
{
    QPointer self(this);
    const QUuid generation = QUuid::createUuid();
    // Set before the first await, so an earlier microphone start still waiting finds itself
    // replaced.
    m_microphoneGeneration = generation;
    m_microphoneFailed = false;
    const auto connected = co_await connection();
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    // An overtaken start ends as cancelled, except when connecting failed: that error is passed
    // on.
    if (m_operation != operation || m_microphoneGeneration != generation)
        co_return std::unexpected(connected ? AudioCaptureFailure(CaptureCancelled {})
                                            : connected.error());
    if (!connected)
        co_return std::unexpected(connected.error());
    m_connection = connected->connection;
    std::expected<PulseDeviceInfo, PulseError> device;
    if (sameDevice)
        device = co_await m_connection->sourceInfo(m_microphoneSource);
    else
        device = co_await PulseDevices::microphone(m_connection, m_lastMicrophone);
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    if (m_operation != operation || m_microphoneGeneration != generation)
        co_return std::unexpected(CaptureCancelled {});
    // Only a first start turns a missing device into microphoneDenied; a restart reports it below
    // like other server errors.
    if (!device && !sameDevice && device.error().code == PA_ERR_NOENTITY)
        co_return std::unexpected(CaptureError::microphoneDenied);
    if (!device)
        co_return std::unexpected(toPlatformError(device.error()));

    auto microphone
        = std::make_shared<MicrophoneStream>(*m_pipeline, m_clock, m_connection, *device);
    // Stopped before this service goes, so the handler never outlives it.
    microphone->onFailure = [this, generation](PulseError error) {
        // Queued, so that microphoneStopped() runs on this object's thread and not inside the
        // stream's callback.
        QMetaObject::invokeMethod(
            this, [this, generation, error] { microphoneStopped(generation, error); },
            Qt::QueuedConnection);
    };
    // Stored before the start is awaited, so that stop() can reach a stream still starting. The
    // local pointer keeps it alive if the member is emptied meanwhile.
    m_microphone = microphone;
    const auto started = co_await microphone->start();
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    if (m_operation != operation || m_microphoneGeneration != generation) {
        // A newer start may have overwritten the member without stopping this stream, so it is
        // stopped through the local pointer.
        microphone->stop();
        co_return std::unexpected(started ? AudioCaptureFailure(CaptureCancelled {})
                                          : started.error());
    }
    if (!started)
        co_return std::unexpected(started.error());
    // Both are set only once the stream has started. The first is what a restart returns to and is
    // cleared by the next start with a microphone; the second stays across runs and goes into the
    // next lookup.
    m_microphoneSource = device->name;
    m_lastMicrophone = device->name;
    co_return {};
}

// Answers with the device of the stream in use, or else looks up the one a start would be given
// now. Having no device is a result, nullopt, and not a failure.
QCoro::Task<std::expected<std::optional<QString>, AudioCaptureFailure>>
AudioCaptureService::microphoneDevice()
{
    QPointer self(this);
    if (m_operation && m_microphoneGeneration && m_microphone)
        co_return describe(m_microphone->source());
    // A connection made here is not put into m_connection; it serves this one question.
    const auto connected = co_await connection();
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    if (!connected)
        co_return std::unexpected(connected.error());
    const auto device = co_await PulseDevices::microphone(connected->connection, m_lastMicrophone);
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    if (!device && device.error().code == PA_ERR_NOENTITY)
        co_return std::nullopt;
    if (!device)
        co_return std::unexpected(toPlatformError(device.error()));
    co_return describe(*device);
}

QCoro::Task<> AudioCaptureService::microphoneStopped(QUuid generation, PulseError error)
{
    QPointer self(this);
    // A stream that was stopped or replaced has nothing more to say.
    if (!m_operation || m_microphoneGeneration != generation)
        co_return;
    if (m_connection) {
        // The lookup may give back a different error. A restart can set a new generation while it
        // waits, so the check is repeated.
        error = co_await PulseDevices::streamEnd(m_connection, m_microphoneSource, error);
        if (!self || !m_operation || m_microphoneGeneration != generation)
            co_return;
    }
    // Reset before the handler is called, so a second error of this stream is ignored. The run and
    // the device name stay set, so the handler may call restartMicrophone() at once.
    m_microphoneGeneration.reset();
    m_microphoneFailed = true;
    if (auto microphone = std::exchange(m_microphone, nullptr))
        microphone->stop();
    if (onMicrophoneFailure)
        onMicrophoneFailure(toSourceFailure(error));
}

QCoro::Task<std::expected<void, AudioCaptureFailure>> AudioCaptureService::restartMicrophone()
{
    // Without a device name no microphone has started yet, and there is nothing to return to.
    if (!m_operation || m_microphoneSource.isEmpty())
        co_return std::unexpected(CaptureCancelled {});
    const QUuid operation = *m_operation;
    // Goes before the stream is stopped, so an error it has already queued is ignored.
    m_microphoneGeneration.reset();
    if (auto microphone = std::exchange(m_microphone, nullptr))
        microphone->stop();
    // The restart keeps the id of the run, so a stop() during it still cancels it.
    co_return co_await startMicrophone(operation, true);
}

// Follows the steps of startMicrophone(), with m_systemGeneration as the mark of the current
// stream.
QCoro::Task<std::expected<void, AudioCaptureFailure>>
AudioCaptureService::startComputerAudio(ContentFilter filter, QUuid operation)
{
    QPointer self(this);
    const QUuid generation = QUuid::createUuid();
    m_systemGeneration = generation;
    m_sourceFailed = false;
    const auto connected = co_await connection();
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    if (m_operation != operation || m_systemGeneration != generation)
        co_return std::unexpected(connected ? AudioCaptureFailure(CaptureCancelled {})
                                            : connected.error());
    if (!connected)
        co_return std::unexpected(connected.error());
    m_connection = connected->connection;
    auto stream = std::make_shared<SystemAudioStream>(
        *m_pipeline, m_clock, m_connection,
        AudioProcessSelection::fromFilter(filter, QCoreApplication::applicationPid(),
                                          ProcessTree::binaryOf));
    // The ids are bound here, so a late failure is compared with the run and stream it came from.
    // self is tested on each call, since the handler may be called after the service is gone.
    stream->onFailure = [self, operation, generation](const AudioSourceFailure &failure) {
        if (self)
            self->report(operation, generation, failure);
    };
    m_stream = stream;

    const auto started = co_await stream->start();
    if (!self)
        co_return std::unexpected(CaptureCancelled {});
    if (m_operation != operation || m_systemGeneration != generation) {
        // As with the microphone, the member may hold a newer stream by now.
        stream->stop();
        co_return std::unexpected(started ? AudioCaptureFailure(CaptureCancelled {})
                                          : started.error());
    }
    if (!started)
        co_return std::unexpected(started.error());
    // report() may have run for this stream during the await; the start then counts as failed even
    // though the stream itself reported success.
    if (m_sourceFailed)
        co_return std::unexpected(CaptureError::sourceGone);
    co_return {};
}

void AudioCaptureService::report(QUuid operation, QUuid generation,
                                 const AudioSourceFailure &failure)
{
    // A stream that was stopped or replaced has nothing more to say.
    if (m_operation != operation || m_systemGeneration != generation)
        return;
    // m_operation stays set, so the microphone goes on and restartComputerAudio() remains
    // possible.
    m_sourceFailed = true;
    // Milliseconds become seconds with a fraction, so 1500 gives 1.5. Written before the handler
    // runs, which may itself restart or stop the capture.
    SourceFailureRecord::write(failure, double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    if (onFailure)
        onFailure(failure);
}

// Replaces only the computer audio stream within the current run; the filter may differ from the
// one the run started with.
QCoro::Task<std::expected<void, AudioCaptureFailure>>
AudioCaptureService::restartComputerAudio(ContentFilter filter)
{
    if (!m_operation)
        co_return std::unexpected(CaptureCancelled {});
    const QUuid operation = *m_operation;
    // Silences the old stream before it is stopped, as in restartMicrophone().
    m_systemGeneration.reset();
    if (auto stream = std::exchange(m_stream, nullptr))
        stream->stop();
    co_return co_await startComputerAudio(filter, operation);
}

std::vector<unsigned> AudioCaptureService::computerAudioStreamIndexes() const
{
    // Having no stream gives an empty list.
    return m_stream ? m_stream->indexes() : std::vector<unsigned>();
}

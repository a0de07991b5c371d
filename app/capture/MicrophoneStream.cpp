/*
 * Records a microphone and passes its buffers to the audio pipeline. start() looks up the source,
 * opens a record stream in that source's format and waits for it to run. stop() can come in at
 * either wait, so m_stopped is checked after each. The flag is never reset, so a stopped object
 * cannot be started again.
 */
#include "MicrophoneStream.h"

#include "AudioPipeline.h"
#include "PulseDevices.h"
#include "PulseRecordStream.h"

#include "async/Clock.h"

#include <qcoro/qcorofuture.h>

MicrophoneStream::MicrophoneStream(AudioPipeline &pipeline, const Clock &clock,
                                   std::shared_ptr<PulseConnection> connection, QString source)
    : m_pipeline(pipeline), m_clock(clock), m_connection(std::move(connection)),
      m_source(std::move(source))
{
}

MicrophoneStream::~MicrophoneStream()
{
    stop();
}

QCoro::Task<std::expected<void, AudioCaptureFailure>> MicrophoneStream::start()
{
    std::expected<PulseDeviceInfo, PulseError> source;
    if (m_source.isEmpty())
        source = co_await PulseDevices::defaultSource(m_connection);
    else
        source = co_await m_connection->sourceInfo(m_source);
    // Checked before the lookup's result, so a stop is reported as a cancellation even when the
    // lookup failed too.
    if (m_stopped)
        co_return std::unexpected(CaptureCancelled {});
    if (!source)
        co_return std::unexpected(toPlatformError(source.error()));
    if (source->sampleRate <= 0 || source->channels <= 0)
        co_return std::unexpected(CaptureError::invalidAudio);
    m_source = source->name;

    // This must describe the same rate and channel count as the record options below, because the
    // pipeline reads the raw bytes by it.
    const PcmFormat format { SampleFormat::float32, double(source->sampleRate), source->channels };
    m_record = std::make_unique<PulseRecordStream>(
        m_connection,
        PulseRecordStream::Options { source->name, source->sampleRate, source->channels, 2048, true,
                                     std::nullopt });
    // The samples handler holds the pipeline and the clock directly, so both must outlive the
    // recording.
    const auto started = co_await m_record->start(
        [pipeline = &m_pipeline, clock = &m_clock, format](std::span<const std::byte> samples) {
            pipeline->submit(samples, format, Track::microphone, clock->uptime());
        },
        [this](PulseError error) {
            if (onFailure)
                onFailure(error);
        });
    if (m_stopped)
        co_return std::unexpected(CaptureCancelled {});
    if (!started)
        co_return std::unexpected(toPlatformError(started.error()));
    co_return {};
}

void MicrophoneStream::stop()
{
    // Set before the record stream is stopped, so a start() that is resumed by this already sees
    // the cancellation.
    m_stopped = true;
    if (m_record)
        m_record->stop();
    m_record.reset();
}

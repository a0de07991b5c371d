/*
 * Runs one record stream in its source's own format and hands each buffer to the pipeline as it
 * arrives. start() is a coroutine, so stop() may run while it waits; a flag set there tells the
 * resumed start() to report cancellation. The flag is never cleared, so a stopped object cannot be
 * started again.
 */
#include "MicrophoneStream.h"

#include "AudioPipeline.h"
#include "PulseRecordStream.h"

#include "async/Clock.h"

#include <qcoro/qcorofuture.h>

MicrophoneStream::MicrophoneStream(AudioPipeline &pipeline, const Clock &clock,
                                   std::shared_ptr<PulseConnection> connection,
                                   PulseDeviceInfo source)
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
    if (m_source.sampleRate <= 0 || m_source.channels <= 0)
        co_return std::unexpected(CaptureError::invalidAudio);

    const PcmFormat format { SampleFormat::float32, double(m_source.sampleRate),
                             m_source.channels };
    // Held in a member before the wait, so that stop() can reach a stream that is still starting.
    m_record = std::make_unique<PulseRecordStream>(
        m_connection,
        PulseRecordStream::Options { .source = m_source.name,
                                     .sampleRate = m_source.sampleRate,
                                     .channels = m_source.channels,
                                     .pinned = true });
    const auto started = co_await m_record->start(
        [pipeline = &m_pipeline, clock = &m_clock, format](std::span<const std::byte> samples) {
            pipeline->submit(samples, format, Track::microphone, clock->uptime());
        },
        [this](PulseError error) {
            // Read when the error comes, so a handler set after start() was called still counts;
            // without one the error is dropped.
            if (onFailure)
                onFailure(error);
        });
    // Comes before the look at the result: a stop during the wait is reported as cancellation,
    // whatever the stream answered.
    if (m_stopped)
        co_return std::unexpected(CaptureCancelled {});
    if (!started)
        co_return std::unexpected(toPlatformError(started.error()));
    co_return {};
}

void MicrophoneStream::stop()
{
    m_stopped = true;
    // Empty if start() never ran or refused the source, and when the destructor stops a second
    // time.
    if (m_record)
        m_record->stop();
    m_record.reset();
}

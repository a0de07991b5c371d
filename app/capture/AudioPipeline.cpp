/*
 * Turns captured sample buffers into numbered audio frames on a work queue. submit() copies a
 * buffer into a job, convert() runs it through the track's converter, and deliver() numbers the
 * result and adds it to m_events. start() and stop() both change the epoch, which makes work from
 * an earlier run stale. m_lock guards the state shared with callers; m_converters is used without
 * it, only inside queue jobs, so these must run one at a time.
 */
#include "AudioPipeline.h"

#include "AudioConverter.h"

#include <future>

AudioPipeline::AudioPipeline() : m_queue("tesrano-convert") { }

AudioPipeline::~AudioPipeline() = default;

void AudioPipeline::start()
{
    std::lock_guard guard(m_lock);
    // A buffer submitted in epoch 3 is still dropped after stop() makes it 4 and start() makes it
    // 5, although the pipeline is enabled again.
    ++m_epoch;
    m_enabled = true;
}

void AudioPipeline::stop()
{
    std::lock_guard guard(m_lock);
    m_enabled = false;
    ++m_epoch;
}

void AudioPipeline::submit(std::span<const std::byte> samples, const PcmFormat &format, Track track,
                           double timestamp)
{
    std::uint64_t epoch = 0;
    {
        std::lock_guard guard(m_lock);
        // When conversion falls behind, new buffers are dropped here instead of growing the queue.
        if (!m_enabled || m_pending >= maxPending)
            return;
        ++m_pending;
        epoch = m_epoch;
    }
    // The samples are copied because the span only borrows the caller's buffer, while the job runs
    // later.
    auto work = std::make_shared<Work>(
        Work { epoch, track, format, { samples.begin(), samples.end() }, timestamp });
    m_queue.post([this, work] {
        convert(*work);
        // The count drops only after the conversion, so m_pending includes the job that is
        // running, and also falls for stale work.
        std::lock_guard guard(m_lock);
        --m_pending;
    });
}

void AudioPipeline::flush()
{
    std::uint64_t epoch = 0;
    {
        std::lock_guard guard(m_lock);
        if (!m_enabled)
            return;
        epoch = m_epoch;
    }
    // The job queues behind the buffers submitted so far, and the caller blocks until it has run.
    // Calling this from a job on the same queue would wait for itself.
    std::promise<void> done;
    std::future<void> flushed = done.get_future();
    m_queue.post([this, epoch, &done] {
        flushConverters(epoch);
        done.set_value();
    });
    flushed.wait();
}

void AudioPipeline::convert(const Work &work)
{
    {
        // The lock is released before converting, so submit() and stop() need not wait for the
        // resampler.
        std::lock_guard guard(m_lock);
        if (!m_enabled || m_epoch != work.epoch)
            return;
    }
    AudioConverter *converter = converterFor(work);
    if (!converter)
        return;
    std::optional<QByteArray> pcm = converter->convert(work.samples);
    if (!pcm || pcm->isEmpty())
        return;
    // Remembered for the tail that a later flush brings out, which has no buffer of its own to
    // take a time from.
    m_converters[work.track].lastTimestamp = work.timestamp;
    deliver(work.epoch, work.track, work.timestamp, std::move(*pcm));
}

// A track keeps its converter, and so its resampling state, while the epoch
// and the input format stay the same. A converter that is replaced within the
// epoch first hands over what it still holds.
AudioConverter *AudioPipeline::converterFor(const Work &work)
{
    auto found = m_converters.find(work.track);
    if (found != m_converters.end() && found->second.converter && found->second.epoch == work.epoch
        && found->second.converter->inputFormat() == work.format)
        return found->second.converter.get();
    // Made before the old converter is touched: if the new format is refused, the buffer is
    // dropped and the old converter keeps its state.
    std::unique_ptr<AudioConverter> made = AudioConverter::create(work.format);
    if (!made)
        return nullptr;
    // A converter left from an earlier epoch is replaced without a flush, since its tail belongs
    // to a finished run.
    if (found != m_converters.end() && found->second.converter
        && found->second.epoch == work.epoch) {
        QByteArray tail = found->second.converter->flush();
        if (!tail.isEmpty())
            deliver(work.epoch, work.track, found->second.lastTimestamp, std::move(tail));
    }
    TrackConverter &slot = m_converters[work.track];
    slot = TrackConverter { work.epoch, std::move(made), work.timestamp };
    return slot.converter.get();
}

void AudioPipeline::flushConverters(std::uint64_t epoch)
{
    for (auto &[track, slot] : m_converters) {
        if (slot.epoch != epoch || !slot.converter)
            continue;
        QByteArray tail = slot.converter->flush();
        // A flushed resampler takes no more input; the next buffer of the
        // track starts a new one.
        slot.converter.reset();
        if (!tail.isEmpty())
            deliver(epoch, track, slot.lastTimestamp, std::move(tail));
    }
}

void AudioPipeline::deliver(std::uint64_t epoch, Track track, double timestamp, QByteArray pcm)
{
    // Checked again because stop() may have run during the conversion. The lock is held while the
    // frame is added, so none is added once stop() has returned.
    std::lock_guard guard(m_lock);
    if (!m_enabled || m_epoch != epoch)
        return;
    // The number rises only for frames that are added, so dropped buffers leave no gap. start()
    // does not reset it, so numbering continues across runs.
    std::uint64_t &next = m_sequence[track];
    m_events.add(AudioFrame(track, next, timestamp, AudioConverter::outputRate, std::move(pcm)));
    ++next;
}

int AudioPipeline::pending()
{
    std::lock_guard guard(m_lock);
    return m_pending;
}

#include "AudioPipeline.h"

#include "AudioConverter.h"

#include <pthread.h>

#include <chrono>

AudioPipeline::AudioPipeline() : m_worker([this] { run(); }) { }

AudioPipeline::~AudioPipeline()
{
    {
        std::lock_guard guard(m_lock);
        m_closing = true;
    }
    m_wake.notify_one();
    m_worker.join();
}

void AudioPipeline::start()
{
    std::lock_guard guard(m_lock);
    skipRefused();
    ++m_epoch;
    m_enabled = true;
}

void AudioPipeline::stop()
{
    std::lock_guard guard(m_lock);
    skipRefused();
    m_enabled = false;
    ++m_epoch;
}

void AudioPipeline::skipRefused()
{
    for (auto &[track, count] : m_refusedSinceAdmission)
        m_sequence[track] += std::exchange(count, 0);
}

void AudioPipeline::submit(std::span<const std::byte> samples, const PcmFormat &format, Track track,
                           double timestamp)
{
    {
        std::lock_guard guard(m_lock);
        if (!m_enabled)
            return;
        if (m_pending >= maxPending) {
            ++m_refused;
            ++m_refusedSinceAdmission[track];
            return;
        }
        // The slot is the worker's only once counted as pending, so it is
        // filled here, under the lock; the copy takes a few microseconds.
        Work &work = m_work[(m_first + std::size_t(m_pending)) % m_work.size()];
        work.epoch = m_epoch;
        work.track = track;
        work.format = format;
        work.samples.assign(samples.begin(), samples.end());
        work.timestamp = timestamp;
        work.refusedBefore = std::exchange(m_refusedSinceAdmission[track], 0);
        ++m_pending;
        if (!m_idle && m_pending < batchBuffers)
            return;
        m_idle = false;
    }
    m_wake.notify_one();
}

// Takes every buffer that waits in one wake-up; the slot in hand stays
// counted as pending until it is converted, so no submit can reuse it.
void AudioPipeline::run()
{
    pthread_setname_np(pthread_self(), "tesrano-convert");
    const auto batchTime = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(batchSeconds));
    const auto asked = [this] {
        return m_closing || m_pending >= batchBuffers || m_flushesAsked != m_flushesDone;
    };
    bool busy = false;
    auto woken = std::chrono::steady_clock::now();
    std::unique_lock guard(m_lock);
    for (;;) {
        if (busy) {
            m_wake.wait_until(guard, woken + batchTime, asked);
        } else {
            m_idle = true;
            m_wake.wait(guard, [&] { return asked() || m_pending > 0; });
            m_idle = false;
        }
        woken = std::chrono::steady_clock::now();
        if (m_closing)
            return;
        busy = m_pending > 0;
        m_events.holdAnnouncements();
        while (m_pending > 0 && !m_closing) {
            Work &work = m_work[m_first];
            if (m_enabled && work.epoch == m_epoch)
                m_sequence[work.track] += work.refusedBefore;
            guard.unlock();
            convert(work);
            guard.lock();
            m_first = (m_first + 1) % m_work.size();
            --m_pending;
        }
        if (m_flushesAsked != m_flushesDone && !m_closing) {
            const std::uint64_t flushAsked = m_flushesAsked;
            const std::uint64_t epoch = m_flushEpoch;
            guard.unlock();
            flushConverters(epoch);
            guard.lock();
            m_flushesDone = flushAsked;
            m_flushed.notify_all();
        }
        // Announcing wakes the reader's thread; a capture thread that meanwhile
        // offers a buffer must not wait for that.
        guard.unlock();
        m_events.releaseAnnouncements();
        guard.lock();
    }
}

void AudioPipeline::flush()
{
    std::unique_lock guard(m_lock);
    if (!m_enabled)
        return;
    m_flushEpoch = m_epoch;
    const std::uint64_t asked = ++m_flushesAsked;
    m_wake.notify_one();
    m_flushed.wait(guard, [this, asked] { return m_flushesDone >= asked || m_closing; });
}

void AudioPipeline::convert(const Work &work)
{
    {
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
    std::unique_ptr<AudioConverter> made = AudioConverter::create(work.format);
    if (!made)
        return nullptr;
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
    std::lock_guard guard(m_lock);
    if (!m_enabled || m_epoch != epoch)
        return;
    std::uint64_t &next = m_sequence[track];
    m_events.add(AudioFrame(track, next, timestamp, AudioConverter::outputRate, std::move(pcm)));
    ++next;
}

int AudioPipeline::pending()
{
    std::lock_guard guard(m_lock);
    return m_pending;
}

std::uint64_t AudioPipeline::refused() const
{
    std::lock_guard guard(m_lock);
    return m_refused;
}

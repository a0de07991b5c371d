#include "AudioFrameStream.h"

#include <qcoro/qcorosignal.h>

void AudioFrameStream::add(AudioFrame frame)
{
    bool wasEmpty = false;
    {
        std::lock_guard guard(m_lock);
        wasEmpty = m_frames.empty();
        if (m_frames.size() == capacity)
            m_frames.pop_front();
        m_frames.push_back(std::move(frame));
    }
    // Only a reader that found the stream empty waits. The announcement is
    // made on the stream's own thread, so such a reader cannot miss it
    // between finding the stream empty and starting to wait.
    if (wasEmpty)
        QMetaObject::invokeMethod(this, &AudioFrameStream::frameAdded, Qt::QueuedConnection);
}

std::optional<AudioFrame> AudioFrameStream::take()
{
    std::lock_guard guard(m_lock);
    if (m_frames.empty())
        return std::nullopt;
    AudioFrame frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

QCoro::Task<AudioFrame> AudioFrameStream::next()
{
    for (;;) {
        if (std::optional<AudioFrame> frame = take())
            co_return std::move(*frame);
        co_await qCoro(this, &AudioFrameStream::frameAdded);
    }
}

std::size_t AudioFrameStream::unread() const
{
    std::lock_guard guard(m_lock);
    return m_frames.size();
}

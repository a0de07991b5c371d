#include "AudioFrameStream.h"

#include <QPointer>

// The suspended reader, registered with the stream while it waits. It lives
// in the reader's coroutine frame: whichever of the two goes first unhooks
// itself from the other, so neither calls into the other once gone.
class AudioFrameStream::Wait {
public:
    explicit Wait(AudioFrameStream *stream) : m_stream(stream) { }
    ~Wait()
    {
        if (m_stream && m_stream->m_waiting == this)
            m_stream->m_waiting = nullptr;
    }
    Wait(const Wait &) = delete;
    Wait &operator=(const Wait &) = delete;

    // What the reader awaits: it suspends and registers the wait.
    struct Suspend {
        Wait *wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> reader)
        {
            wait->m_reader = reader;
            wait->m_stream->m_waiting = wait;
        }
        void await_resume() const noexcept { }
    };
    Suspend suspend() { return Suspend { this }; }

    bool streamAlive() const { return m_stream != nullptr; }

    // Called by the stream, which forgets this wait first.
    void wake(bool streamGone)
    {
        if (streamGone)
            m_stream = nullptr;
        m_reader.resume();
    }

private:
    AudioFrameStream *m_stream;
    std::coroutine_handle<> m_reader;
};

AudioFrameStream::~AudioFrameStream()
{
    m_closed = true;
    if (Wait *wait = std::exchange(m_waiting, nullptr))
        wait->wake(true);
}

void AudioFrameStream::add(AudioFrame frame)
{
    bool announced = false;
    {
        std::lock_guard guard(m_lock);
        const bool wasEmpty = m_frames.empty();
        if (m_frames.size() == capacity)
            m_frames.pop_front();
        m_frames.push_back(std::move(frame));
        if (wasEmpty && m_holding)
            m_unannounced = true;
        announced = wasEmpty && !m_holding;
    }
    // Only a reader that found the stream empty waits. The announcement is
    // made on the stream's own thread, so such a reader cannot miss it
    // between finding the stream empty and starting to wait; a pending
    // announcement dies with the stream.
    if (announced)
        QMetaObject::invokeMethod(this, &AudioFrameStream::announce, Qt::QueuedConnection);
}

void AudioFrameStream::holdAnnouncements()
{
    std::lock_guard guard(m_lock);
    m_holding = true;
}

void AudioFrameStream::releaseAnnouncements()
{
    bool announced = false;
    {
        std::lock_guard guard(m_lock);
        m_holding = false;
        announced = std::exchange(m_unannounced, false);
    }
    if (announced)
        QMetaObject::invokeMethod(this, &AudioFrameStream::announce, Qt::QueuedConnection);
}

void AudioFrameStream::announce()
{
    QPointer self(this);
    emit frameAdded();
    if (!self)
        return;
    if (Wait *wait = std::exchange(m_waiting, nullptr))
        wait->wake(false);
}

void AudioFrameStream::close()
{
    m_closed = true;
    if (Wait *wait = std::exchange(m_waiting, nullptr))
        wait->wake(false);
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

QCoro::Task<std::optional<AudioFrame>> AudioFrameStream::next()
{
    for (;;) {
        if (m_closed)
            co_return std::nullopt;
        if (std::optional<AudioFrame> frame = take())
            co_return frame;
        bool streamAlive = false;
        {
            Wait wait(this);
            co_await wait.suspend();
            streamAlive = wait.streamAlive();
        }
        // Woken by the stream's destruction: `this` is gone.
        if (!streamAlive)
            co_return std::nullopt;
    }
}

std::size_t AudioFrameStream::unread() const
{
    std::lock_guard guard(m_lock);
    return m_frames.size();
}

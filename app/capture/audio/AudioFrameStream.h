#pragma once

#include "AudioFrame.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <mutex>
#include <optional>

// The consumer end of the converted audio: keeps the newest 32 unread frames.
// A frame added while 32 wait pushes out the oldest one, whose sequence
// number the reader then sees missing. Frames may be added from any thread;
// the stream is read on the thread it lives on.
class AudioFrameStream : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t capacity = 32;

    using QObject::QObject;
    // Ends a reader still waiting in next().
    ~AudioFrameStream() override;

    void add(AudioFrame frame);

    // Frames added between these two are announced once, at the end, so a
    // batch of frames wakes the reader's thread once.
    void holdAnnouncements();
    void releaseAnnouncements();

    // The oldest unread frame, if any, without waiting.
    std::optional<AudioFrame> take();

    // The oldest unread frame, waiting for one when none is there; none once
    // the stream is closed. One reader waits at a time. A reader whose task
    // is dropped while it waits leaves nothing behind that a later frame
    // could call into.
    QCoro::Task<std::optional<AudioFrame>> next();

    // Wakes a waiting reader with none; next() answers none from now on.
    void close();

    std::size_t unread() const;

signals:
    // Announced on the stream's thread when a frame arrives in an empty
    // stream, or when a held batch that began with one is released.
    void frameAdded();

private:
    class Wait;

    void announce();

    mutable std::mutex m_lock;
    std::deque<AudioFrame> m_frames;
    bool m_holding = false;
    // A frame arrived in an empty stream while announcements were held.
    bool m_unannounced = false;
    // Touched on the stream's thread only.
    Wait *m_waiting = nullptr;
    bool m_closed = false;
};

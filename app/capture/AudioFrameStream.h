#pragma once

#include "AudioFrame.h"

#include <QObject>
#include <qcoro/qcorotask.h>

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

    void add(AudioFrame frame);

    // The oldest unread frame, if any, without waiting.
    std::optional<AudioFrame> take();

    // The oldest unread frame, waiting for one when none is there.
    QCoro::Task<AudioFrame> next();

    std::size_t unread() const;

signals:
    void frameAdded();

private:
    mutable std::mutex m_lock;
    std::deque<AudioFrame> m_frames;
};

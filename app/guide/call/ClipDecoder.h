#pragma once

#include <QImage>
#include <QString>

#include <memory>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// A short video clip decoded in software on the calling thread, one frame
// at a time, starting over after its last frame. No hardware decoder is
// probed and no graphics stack is loaded: the clips are small enough for
// the processor alone.
class ClipDecoder {
public:
    // Absent when the file cannot be read as a video.
    static std::unique_ptr<ClipDecoder> open(const QString &path);
    ClipDecoder(const ClipDecoder &) = delete;
    ClipDecoder &operator=(const ClipDecoder &) = delete;
    ~ClipDecoder();

    // The next frame scaled to `size` (its own size when empty), the first
    // one again after the last; null when the clip turns out unreadable.
    QImage next(QSize size = {});
    // The size the clip's frames are encoded at.
    QSize frameSize() const;
    // Seconds from one frame to the next.
    double frameInterval() const { return m_frameInterval; }

private:
    ClipDecoder() = default;
    // A decoded frame waiting in `m_frame`, or false at the clip's end or a
    // failure (`m_failed`).
    bool receive();
    bool rewind();
    QImage convert(QSize size);

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_scaler = nullptr;
    int m_stream = -1;
    double m_frameInterval = 1.0 / 25;
    bool m_failed = false;
};

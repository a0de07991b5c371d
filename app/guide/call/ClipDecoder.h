#pragma once

#include "guide/call/Mp4VideoTrack.h"

#include <QImage>
#include <QString>

#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct VideoCodecLibrary;

// A short H.264 clip in an MP4 file, read whole and decoded in software on
// the calling thread, one frame at a time, starting over after its last
// frame. Only the decoder is FFmpeg's, loaded with the first clip opened: no
// container library with its many formats and protocols is loaded, no
// hardware decoder is probed and no graphics stack either; the clips are
// small enough for the processor alone.
class ClipDecoder {
public:
    // Absent when the file cannot be read as a video, or FFmpeg's decoder
    // cannot be loaded.
    static std::unique_ptr<ClipDecoder> open(const QString &path);
    ClipDecoder(const ClipDecoder &) = delete;
    ClipDecoder &operator=(const ClipDecoder &) = delete;
    ~ClipDecoder();

    // Decodes the next frame, the first one again after the last, into
    // `image` (Format_RGB32 or Format_ARGB32_Premultiplied, opaque): the frame
    // covers the whole image with its aspect kept and the overflow cut off
    // evenly, written over the image's own pixels. False when the clip turns
    // out unreadable or the image is of another format.
    bool next(QImage &image);
    // The size the clip's frames are encoded at.
    QSize frameSize() const;
    // Seconds from one frame to the next.
    double frameInterval() const { return m_track.frameInterval; }

private:
    explicit ClipDecoder(const VideoCodecLibrary &av) : m_av(av) { }
    // A decoded frame waiting in `m_frame`, or false at the clip's end or a
    // failure (`m_failed`).
    bool receive();
    void rewind();
    bool convert(QImage &image);

    const VideoCodecLibrary &m_av;
    QByteArray m_file;
    Mp4VideoTrack m_track;
    // The sample to send the decoder next; past the last one, the decoder
    // is drained.
    size_t m_nextSample = 0;
    bool m_drained = false;
    AVCodecContext *m_codec = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    SwsContext *m_scaler = nullptr;
    bool m_failed = false;
};

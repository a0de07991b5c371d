#include "guide/call/ClipDecoder.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

std::unique_ptr<ClipDecoder> ClipDecoder::open(const QString &path)
{
    // A broken clip only leaves its layer out: the libraries say nothing.
    av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<ClipDecoder> clip(new ClipDecoder);
    if (avformat_open_input(&clip->m_format, QFile::encodeName(path).constData(), nullptr, nullptr)
            < 0
        || avformat_find_stream_info(clip->m_format, nullptr) < 0)
        return nullptr;
    const AVCodec *codec = nullptr;
    clip->m_stream = av_find_best_stream(clip->m_format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (clip->m_stream < 0 || !codec)
        return nullptr;
    const AVStream *stream = clip->m_format->streams[clip->m_stream];
    clip->m_codec = avcodec_alloc_context3(codec);
    clip->m_frame = av_frame_alloc();
    clip->m_packet = av_packet_alloc();
    if (!clip->m_codec || !clip->m_frame || !clip->m_packet
        || avcodec_parameters_to_context(clip->m_codec, stream->codecpar) < 0)
        return nullptr;
    // One thread: a frame of these clips decodes in about a millisecond,
    // and each extra thread would hold frames of its own.
    clip->m_codec->thread_count = 1;
    if (avcodec_open2(clip->m_codec, codec, nullptr) < 0)
        return nullptr;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        clip->m_frameInterval = av_q2d(av_inv_q(stream->avg_frame_rate));
    return clip;
}

ClipDecoder::~ClipDecoder()
{
    sws_freeContext(m_scaler);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
}

QSize ClipDecoder::frameSize() const
{
    return { m_codec->width, m_codec->height };
}

QImage ClipDecoder::next(QSize size)
{
    if (m_failed)
        return {};
    if (receive())
        return convert(size);
    // A clip that yields no frame from its start on is unreadable.
    if (m_failed || !rewind() || !receive()) {
        m_failed = true;
        return {};
    }
    return convert(size);
}

bool ClipDecoder::receive()
{
    while (true) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0)
            return true;
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN)) {
            m_failed = true;
            return false;
        }
        const int read = av_read_frame(m_format, m_packet);
        if (read == AVERROR_EOF) {
            // Drains the frames the decoder still holds.
            if (avcodec_send_packet(m_codec, nullptr) < 0)
                return false;
            continue;
        }
        if (read < 0) {
            m_failed = true;
            return false;
        }
        const int sent
            = m_packet->stream_index == m_stream ? avcodec_send_packet(m_codec, m_packet) : 0;
        av_packet_unref(m_packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            m_failed = true;
            return false;
        }
    }
}

bool ClipDecoder::rewind()
{
    if (av_seek_frame(m_format, m_stream, 0, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(m_codec);
    return true;
}

QImage ClipDecoder::convert(QSize size)
{
    const int width = m_frame->width;
    const int height = m_frame->height;
    if (size.isEmpty())
        size = QSize(width, height);
    m_scaler = sws_getCachedContext(m_scaler, width, height, AVPixelFormat(m_frame->format),
                                    size.width(), size.height(), AV_PIX_FMT_RGB32, SWS_BILINEAR,
                                    nullptr, nullptr, nullptr);
    QImage image(size, QImage::Format_RGB32);
    if (!m_scaler || image.isNull()) {
        m_failed = true;
        return {};
    }
    uint8_t *target[] = { image.bits() };
    const int stride[] = { int(image.bytesPerLine()) };
    sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, height, target, stride);
    av_frame_unref(m_frame);
    return image;
}

#include "guide/call/ClipDecoder.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace {

// The part of a frame of `frame` size that covers `target` with its aspect
// kept, centred, on whole chroma samples so that the planes can be cut by
// moving their starts alone.
QRect coverCrop(QSize frame, QSize target, const AVPixFmtDescriptor &format)
{
    const double scale = std::max(double(target.width()) / frame.width(),
                                  double(target.height()) / frame.height());
    const int across = (1 << format.log2_chroma_w) - 1;
    const int down = (1 << format.log2_chroma_h) - 1;
    const int x
        = (frame.width() - std::min(frame.width(), int(target.width() / scale))) / 2 & ~across;
    const int y
        = (frame.height() - std::min(frame.height(), int(target.height() / scale))) / 2 & ~down;
    return { x, y, frame.width() - 2 * x, frame.height() - 2 * y };
}

} // namespace

std::unique_ptr<ClipDecoder> ClipDecoder::open(const QString &path)
{
    // A broken clip only leaves its layer out: the libraries say nothing.
    av_log_set_level(AV_LOG_QUIET);
    std::unique_ptr<ClipDecoder> clip(new ClipDecoder);
    // The container is known, and MP4 states its streams in its header: no
    // probing of every format, and no trial decoding to learn the streams,
    // each of which touches tables and frames that stay resident.
    if (avformat_open_input(&clip->m_format, QFile::encodeName(path).constData(),
                            av_find_input_format("mp4"), nullptr)
        < 0)
        return nullptr;
    for (unsigned i = 0; i < clip->m_format->nb_streams; ++i)
        if (clip->m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            clip->m_stream = int(i);
            break;
        }
    if (clip->m_stream < 0)
        return nullptr;
    const AVStream *stream = clip->m_format->streams[clip->m_stream];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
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

bool ClipDecoder::next(QImage &image)
{
    if (m_failed)
        return false;
    if (receive())
        return convert(image);
    // A clip that yields no frame from its start on is unreadable.
    if (m_failed || !rewind() || !receive()) {
        m_failed = true;
        return false;
    }
    return convert(image);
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

bool ClipDecoder::convert(QImage &image)
{
    const AVPixFmtDescriptor *format = av_pix_fmt_desc_get(AVPixelFormat(m_frame->format));
    if (image.isNull()
        || (image.format() != QImage::Format_RGB32
            && image.format() != QImage::Format_ARGB32_Premultiplied)
        || !format || (format->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM))) {
        av_frame_unref(m_frame);
        m_failed = true;
        return false;
    }
    const QRect crop = coverCrop(QSize(m_frame->width, m_frame->height), image.size(), *format);
    // The cut is made by starting each plane at the crop's corner, as its
    // own subsampling places it.
    int steps[4];
    av_image_fill_max_pixsteps(steps, nullptr, format);
    const uint8_t *planes[4] = {};
    for (int plane = 0; plane < 4 && m_frame->data[plane]; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int x = chroma ? crop.x() >> format->log2_chroma_w : crop.x();
        const int y = chroma ? crop.y() >> format->log2_chroma_h : crop.y();
        planes[plane] = m_frame->data[plane] + y * m_frame->linesize[plane] + x * steps[plane];
    }
    m_scaler = sws_getCachedContext(m_scaler, crop.width(), crop.height(),
                                    AVPixelFormat(m_frame->format), image.width(), image.height(),
                                    AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        av_frame_unref(m_frame);
        m_failed = true;
        return false;
    }
    uint8_t *target[] = { image.bits() };
    const int stride[] = { int(image.bytesPerLine()) };
    sws_scale(m_scaler, planes, m_frame->linesize, 0, crop.height(), target, stride);
    av_frame_unref(m_frame);
    return true;
}

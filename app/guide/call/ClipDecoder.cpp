#include "guide/call/ClipDecoder.h"

#include "guide/call/VideoCodecLibrary.h"

#include <QFile>

#include <algorithm>
#include <cstring>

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
    // Without the libraries no clip plays; each shows its still instead.
    const VideoCodecLibrary *av = VideoCodecLibrary::get();
    if (!av)
        return nullptr;
    // A broken clip only leaves its layer out: the library says nothing.
    av->logSetLevel(AV_LOG_QUIET);
    QFile file(path);
    // The guide's loops are tens of kilobytes: read whole, and anything far
    // larger is not one of them.
    constexpr qint64 largest = 16 * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > largest)
        return nullptr;
    std::unique_ptr<ClipDecoder> clip(new ClipDecoder(*av));
    clip->m_file = file.readAll();
    auto track = Mp4VideoTrack::read(clip->m_file);
    if (!track || track->frameInterval <= 0)
        return nullptr;
    clip->m_track = std::move(*track);
    const AVCodec *codec = av->findDecoder(AV_CODEC_ID_H264);
    if (!codec)
        return nullptr;
    clip->m_codec = av->allocContext(codec);
    clip->m_frame = av->frameAlloc();
    clip->m_packet = av->packetAlloc();
    if (!clip->m_codec || !clip->m_frame || !clip->m_packet)
        return nullptr;
    const QByteArray &configuration = clip->m_track.configuration;
    clip->m_codec->extradata = static_cast<uint8_t *>(
        av->mallocz(size_t(configuration.size()) + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!clip->m_codec->extradata)
        return nullptr;
    std::memcpy(clip->m_codec->extradata, configuration.constData(), size_t(configuration.size()));
    clip->m_codec->extradata_size = int(configuration.size());
    clip->m_codec->width = clip->m_track.frameSize.width();
    clip->m_codec->height = clip->m_track.frameSize.height();
    // One thread: a frame of these clips decodes in about a millisecond,
    // and each extra thread would hold frames of its own.
    clip->m_codec->thread_count = 1;
    if (av->open(clip->m_codec, codec, nullptr) < 0)
        return nullptr;
    return clip;
}

ClipDecoder::~ClipDecoder()
{
    m_av.freeScaler(m_scaler);
    m_av.packetFree(&m_packet);
    m_av.frameFree(&m_frame);
    m_av.freeContext(&m_codec);
}

QSize ClipDecoder::frameSize() const
{
    return m_track.frameSize;
}

bool ClipDecoder::next(QImage &image)
{
    if (m_failed)
        return false;
    if (receive())
        return convert(image);
    // A clip that yields no frame from its start on is unreadable.
    if (m_failed)
        return false;
    rewind();
    if (!receive()) {
        m_failed = true;
        return false;
    }
    return convert(image);
}

bool ClipDecoder::receive()
{
    while (true) {
        const int received = m_av.receiveFrame(m_codec, m_frame);
        if (received == 0)
            return true;
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR(EAGAIN)) {
            m_failed = true;
            return false;
        }
        if (m_nextSample >= m_track.samples.size()) {
            // Drains the frames the decoder still holds.
            if (m_drained || m_av.sendPacket(m_codec, nullptr) < 0)
                return false;
            m_drained = true;
            continue;
        }
        const Mp4VideoTrack::Sample sample = m_track.samples[m_nextSample++];
        if (m_av.newPacket(m_packet, int(sample.size)) < 0) {
            m_failed = true;
            return false;
        }
        std::memcpy(m_packet->data, m_file.constData() + sample.offset, size_t(sample.size));
        const int sent = m_av.sendPacket(m_codec, m_packet);
        m_av.packetUnref(m_packet);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            m_failed = true;
            return false;
        }
    }
}

void ClipDecoder::rewind()
{
    m_nextSample = 0;
    m_drained = false;
    m_av.flushBuffers(m_codec);
}

bool ClipDecoder::convert(QImage &image)
{
    const AVPixFmtDescriptor *format = m_av.pixelFormatDescriptor(AVPixelFormat(m_frame->format));
    if (image.isNull()
        || (image.format() != QImage::Format_RGB32
            && image.format() != QImage::Format_ARGB32_Premultiplied)
        || !format || (format->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM))) {
        m_av.frameUnref(m_frame);
        m_failed = true;
        return false;
    }
    const QRect crop = coverCrop(QSize(m_frame->width, m_frame->height), image.size(), *format);
    // The cut is made by starting each plane at the crop's corner, as its
    // own subsampling places it.
    int steps[4];
    m_av.imageFillMaxPixelSteps(steps, nullptr, format);
    const uint8_t *planes[4] = {};
    for (int plane = 0; plane < 4 && m_frame->data[plane]; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int x = chroma ? crop.x() >> format->log2_chroma_w : crop.x();
        const int y = chroma ? crop.y() >> format->log2_chroma_h : crop.y();
        planes[plane] = m_frame->data[plane] + y * m_frame->linesize[plane] + x * steps[plane];
    }
    m_scaler = m_av.scalerContext(m_scaler, crop.width(), crop.height(),
                                  AVPixelFormat(m_frame->format), image.width(), image.height(),
                                  AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        m_av.frameUnref(m_frame);
        m_failed = true;
        return false;
    }
    uint8_t *target[] = { image.bits() };
    const int stride[] = { int(image.bytesPerLine()) };
    m_av.scale(m_scaler, planes, m_frame->linesize, 0, crop.height(), target, stride);
    m_av.frameUnref(m_frame);
    return true;
}

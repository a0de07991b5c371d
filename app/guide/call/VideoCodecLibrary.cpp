#include "guide/call/VideoCodecLibrary.h"

#include <QLibrary>

#include <optional>

namespace {

// Resolves `name` in `library` into `function`; false when it is missing.
template<typename Function> bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

std::optional<VideoCodecLibrary> load()
{
    // By their sonames, of the major versions the program was built
    // against, from where the dynamic linker would have found them had the
    // program been linked with them; once loaded they stay for the
    // program's life.
    QLibrary util(QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR);
    QLibrary codec(QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR);
    QLibrary scaler(QStringLiteral("swscale"), LIBSWSCALE_VERSION_MAJOR);
    if (!util.load() || !codec.load() || !scaler.load())
        return std::nullopt;
    VideoCodecLibrary found {};
    const bool complete = resolve(util, "av_log_set_level", found.logSetLevel)
        && resolve(util, "av_mallocz", found.mallocz)
        && resolve(util, "av_frame_alloc", found.frameAlloc)
        && resolve(util, "av_frame_free", found.frameFree)
        && resolve(util, "av_frame_unref", found.frameUnref)
        && resolve(util, "av_pix_fmt_desc_get", found.pixelFormatDescriptor)
        && resolve(util, "av_image_fill_max_pixsteps", found.imageFillMaxPixelSteps)
        && resolve(codec, "avcodec_find_decoder", found.findDecoder)
        && resolve(codec, "avcodec_alloc_context3", found.allocContext)
        && resolve(codec, "avcodec_free_context", found.freeContext)
        && resolve(codec, "avcodec_open2", found.open)
        && resolve(codec, "avcodec_send_packet", found.sendPacket)
        && resolve(codec, "avcodec_receive_frame", found.receiveFrame)
        && resolve(codec, "avcodec_flush_buffers", found.flushBuffers)
        && resolve(codec, "av_packet_alloc", found.packetAlloc)
        && resolve(codec, "av_packet_free", found.packetFree)
        && resolve(codec, "av_new_packet", found.newPacket)
        && resolve(codec, "av_packet_unref", found.packetUnref)
        && resolve(scaler, "sws_getCachedContext", found.scalerContext)
        && resolve(scaler, "sws_scale", found.scale)
        && resolve(scaler, "sws_freeContext", found.freeScaler);
    if (!complete)
        return std::nullopt;
    return found;
}

} // namespace

const VideoCodecLibrary *VideoCodecLibrary::get()
{
    static const std::optional<VideoCodecLibrary> library = load();
    return library ? &*library : nullptr;
}

#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

// FFmpeg's decoder and scaler, loaded when the first clip is opened rather
// than with the program: they and the codec libraries they pull in would
// otherwise be most of what a start maps and relocates, and most starts play
// no clip. The program does not link them; every function it calls is here.
struct VideoCodecLibrary {
    // The libraries, loaded on the first call, with every function below
    // resolved; absent when one of them cannot be loaded, on every call.
    static const VideoCodecLibrary *get();

    decltype(&av_log_set_level) logSetLevel;
    decltype(&av_mallocz) mallocz;
    decltype(&av_frame_alloc) frameAlloc;
    decltype(&av_frame_free) frameFree;
    decltype(&av_frame_unref) frameUnref;
    decltype(&av_pix_fmt_desc_get) pixelFormatDescriptor;
    decltype(&av_image_fill_max_pixsteps) imageFillMaxPixelSteps;
    decltype(&avcodec_find_decoder) findDecoder;
    decltype(&avcodec_alloc_context3) allocContext;
    decltype(&avcodec_free_context) freeContext;
    decltype(&avcodec_open2) open;
    decltype(&avcodec_send_packet) sendPacket;
    decltype(&avcodec_receive_frame) receiveFrame;
    decltype(&avcodec_flush_buffers) flushBuffers;
    decltype(&av_packet_alloc) packetAlloc;
    decltype(&av_packet_free) packetFree;
    decltype(&av_new_packet) newPacket;
    decltype(&av_packet_unref) packetUnref;
    decltype(&sws_getCachedContext) scalerContext;
    decltype(&sws_scale) scale;
    decltype(&sws_freeContext) freeScaler;
};

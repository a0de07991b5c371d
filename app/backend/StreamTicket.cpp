/*
 * Reads a ticket reply into a struct and compares its audio format with that of the app's frames.
 */
#include "backend/StreamTicket.h"

#include "AudioFrame.h"
#include "JsonObjectReader.h"

std::expected<StreamTicket, JsonError> StreamTicket::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    StreamTicket ticket {
        .ticket = in.string(QStringLiteral("ticket")),
        .expiresIn = in.int64(QStringLiteral("expiresIn")),
        .sampleRate = in.int64(QStringLiteral("sampleRate")),
        .format = in.string(QStringLiteral("format")),
        .channels = in.int64(QStringLiteral("channels")),
    };
    // The reads above return plain values, so a failed one shows only here; finish() must come
    // after the last read.
    return in.finish(std::move(ticket));
}

bool StreamTicket::announcesFrameFormat() const
{
    return sampleRate == AudioFrame::defaultSampleRate && channels == 1
        && format == QLatin1String("pcm_s16le");
}

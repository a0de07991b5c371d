/*
 * Writes a frame as a JSON object and reads it back under the same five keys, so a renamed key
 * must change in both methods.
 */
#include "AudioFrame.h"

#include "JsonObjectReader.h"
#include "JsonWriting.h"

QJsonObject AudioFrame::toJson() const
{
    // QJsonValue has no unsigned 64-bit constructor, so the sequence goes through jsonNumber.
    // Base64 is pure ASCII, so Latin-1 loses nothing.
    return {
        { QStringLiteral("track"), toString(track) },
        { QStringLiteral("sequence"), jsonNumber(sequence) },
        { QStringLiteral("timestamp"), timestamp },
        { QStringLiteral("sampleRate"), sampleRate },
        { QStringLiteral("pcm"), QString::fromLatin1(pcm.toBase64()) },
    };
}

std::expected<AudioFrame, JsonError> AudioFrame::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    const Track track = in.track(QStringLiteral("track"));
    const quint64 sequence = in.uint64(QStringLiteral("sequence"));
    const double timestamp = in.number(QStringLiteral("timestamp"));
    const qint64 sampleRate = in.int64(QStringLiteral("sampleRate"));
    QByteArray pcm = in.base64(QStringLiteral("pcm"));
    // Reading checks no audio rules; AudioBuffer does that on append.
    return in.finish(AudioFrame(track, sequence, timestamp, sampleRate, std::move(pcm)));
}

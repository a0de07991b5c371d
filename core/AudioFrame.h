#pragma once

#include "JsonError.h"
#include "Track.h"

#include <QByteArray>
#include <QJsonObject>

#include <expected>

// One converted buffer of one track: mono signed 16-bit little-endian samples,
// numbered per track and stamped in seconds. Building one checks nothing.
struct AudioFrame {
    static constexpr qint64 defaultSampleRate = 24000;

    AudioFrame() = default;
    AudioFrame(Track track, quint64 sequence, double timestamp, qint64 sampleRate, QByteArray pcm)
        : track(track), sequence(sequence), timestamp(timestamp), sampleRate(sampleRate),
          pcm(std::move(pcm))
    {
    }
    AudioFrame(Track track, quint64 sequence, double timestamp, QByteArray pcm)
        : AudioFrame(track, sequence, timestamp, defaultSampleRate, std::move(pcm))
    {
    }

    Track track = Track::microphone;
    quint64 sequence = 0;
    double timestamp = 0;
    qint64 sampleRate = defaultSampleRate;
    QByteArray pcm;

    // Seconds of audio held; meaningful for a positive sample rate only.
    double duration() const { return double(pcm.size()) / (2.0 * double(sampleRate)); }

    bool operator==(const AudioFrame &) const = default;

    // "pcm" is base64 text.
    QJsonObject toJson() const;
    [[nodiscard]] static std::expected<AudioFrame, JsonError> fromJson(const QJsonObject &object);
};

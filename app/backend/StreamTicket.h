#pragma once

#include "JsonError.h"

#include <QJsonObject>
#include <QString>

#include <expected>

// The reply of POST /v1/live/ticket: the credential of one live speech
// stream and the audio format the backend expects on it. Every key is
// required; unknown keys are ignored.
struct StreamTicket {
    QString ticket;
    // The lifetime the backend states; the client does not read it.
    qint64 expiresIn = 0;
    qint64 sampleRate = 0;
    QString format;
    qint64 channels = 0;

    [[nodiscard]] static std::expected<StreamTicket, JsonError> fromJson(const QJsonObject &object);

    // Whether the backend expects exactly what the audio frames hold:
    // 24000 Hz, one channel, signed 16-bit little-endian samples.
    bool announcesFrameFormat() const;

    bool operator==(const StreamTicket &) const = default;
};

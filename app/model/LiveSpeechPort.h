#pragma once

#include "AudioFrame.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <expected>

// What the model needs of one live speech connection.
class LiveSpeechPort {
public:
    virtual ~LiveSpeechPort() = default;

    // Sends one frame while the connection accepts audio and drops it silently
    // otherwise. Fails with the socket's error when it cannot be sent.
    virtual QCoro::Task<std::expected<void, QString>> send(AudioFrame frame) = 0;
};

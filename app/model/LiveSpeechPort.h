#pragma once

#include "ServiceFailure.h"
#include "SpeechEvent.h"

#include "AudioFrame.h"
#include "SessionMachine.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <vector>

// What the model needs of one live speech connection. It serialises its own
// operations and calls its callbacks on the main thread.
class LiveSpeechPort {
public:
    using EventHandler = std::function<void(const SpeechEvent &)>;
    using FailureHandler = std::function<void(const QString &)>;

    virtual ~LiveSpeechPort() = default;

    // Opens the connection and starts the stream; returns once the backend
    // is ready. A backend error event before that fails with its code.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>>
    connect(QString ticket, QUuid sessionID, TrackSet sources) = 0;

    // Sends the frames, a message each in their order, while the connection
    // accepts audio, and drops them silently otherwise. They go out together,
    // before this returns when the connection is open. Fails with the
    // socket's error when they cannot be sent.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, QString>>
    send(std::vector<AudioFrame> frames) = 0;

    // Stops accepting audio and tells the backend; the connection stays open.
    virtual QCoro::Task<> pause() = 0;
    // Asks the backend to go on and waits until it is ready again.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>> resume() = 0;
    // Ends the stream, waiting a bounded time for the backend to finish;
    // events that arrive meanwhile still reach the event handler.
    virtual QCoro::Task<> stop() = 0;
};

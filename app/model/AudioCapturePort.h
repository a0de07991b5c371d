#pragma once

#include "AudioFrame.h"
#include "AudioSourceFailure.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// What the model needs of microphone and computer-audio capture.
class AudioCapturePort {
public:
    virtual ~AudioCapturePort() = default;

    // Whether microphone access is granted; never prompts.
    virtual bool microphoneAuthorized() const = 0;

    // The next converted frame of either track, in delivery order; absent
    // once the stream has ended. The stream has one reader: the model.
    virtual QCoro::Task<std::optional<AudioFrame>> nextFrame() = 0;

    // Set by the owner; called on the main thread once for each failed start
    // of the computer-audio stream.
    std::function<void(AudioSourceFailure)> onFailure;
};

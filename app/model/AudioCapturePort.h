#pragma once

#include "ServiceFailure.h"
#include "SourceFilter.h"

#include "AudioFrame.h"
#include "AudioSourceFailure.h"
#include "SessionMachine.h"
#include "Track.h"

#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

// What the model needs of microphone and computer-audio capture.
class AudioCapturePort {
public:
    virtual ~AudioCapturePort() = default;

    // Whether microphone access is granted; never prompts.
    virtual bool microphoneAuthorized() const = 0;
    // The microphone's access state in the service's own words, for the
    // Sources page.
    virtual QString microphoneState() const = 0;
    // Asks for microphone access where the desktop asks; whether granted.
    virtual QCoro::Task<bool> requestMicrophoneForSetup() = 0;
    // What people call the device the microphone records, or, with none
    // recording, the one a start would take now; none when there is no
    // microphone to record.
    [[nodiscard]] virtual QCoro::Task<std::expected<std::optional<QString>, ServiceFailure>>
    microphoneDevice() = 0;

    // The converted frames of either track that wait, in delivery order,
    // waiting for one when none does: the frames the capture converted
    // together come together. Empty once the stream has ended. The stream
    // has one reader: the model.
    virtual QCoro::Task<std::vector<AudioFrame>> nextFrames() = 0;

    // Starts the chosen tracks; `filter` is needed for the computer's audio.
    // On failure nothing it started keeps running. Fails as cancelled when a
    // stop or a newer start overtook it.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>>
    start(TrackSet sources, std::optional<SourceFilter> filter) = 0;
    // Cuts frame delivery at once, before the slower stop().
    virtual void stopDelivery() = 0;
    // Ends the current capture; returns once every stream has stopped.
    virtual QCoro::Task<> stop() = 0;
    // Replaces the computer-audio stream of the current capture; cancelled
    // when no capture or another one is current.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>>
    restartComputerAudio(SourceFilter filter) = 0;
    // Starts the microphone of the current capture again, on the device it
    // started on; cancelled when no capture or another one is current. A
    // failure whose `platform` is "no such entity" means that device is gone.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>> restartMicrophone() = 0;
    // Captures both tracks for one second, keeps nothing, and fails when
    // either failed.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>>
    verifySetup(SourceFilter filter) = 0;

    // Captured buffers dropped because conversion fell behind, since the
    // capture service was made. Each leaves a gap in its track's sequence
    // numbers; a rise during a session means audio went missing.
    virtual quint64 droppedBuffers() const = 0;

    // Opens the desktop's sound settings at the input (microphone) or output
    // (computer audio) devices; false when the desktop has no such program.
    virtual bool openSoundSettings(Track track) = 0;

    // Set by the owner; called on the main thread once for each failed start
    // of the computer-audio stream.
    std::function<void(AudioSourceFailure)> onFailure;
    // Set by the owner; called on the main thread once for each failure of the
    // microphone's stream, "no such entity" when its device went away.
    std::function<void(AudioSourceFailure)> onMicrophoneFailure;
};

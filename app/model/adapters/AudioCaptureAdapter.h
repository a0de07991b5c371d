#pragma once

#include "model/AudioCapturePort.h"

#include "capture/audio/AudioCaptureService.h"

#include <QObject>

#include <coroutine>

// The model's capture port on the audio capture service. The filters it is
// given are those of ScreenContextAdapter.
class AudioCaptureAdapter final : public AudioCapturePort {
public:
    explicit AudioCaptureAdapter(Clock &clock);
    // Ends the frame stream for its reader.
    ~AudioCaptureAdapter() override;

    AudioCaptureService &service() { return m_service; }

    bool microphoneAuthorized() const override { return m_service.microphoneAuthorized(); }
    QString microphoneState() const override { return m_service.microphoneState(); }
    QCoro::Task<bool> requestMicrophoneForSetup() override;
    [[nodiscard]] QCoro::Task<std::expected<std::optional<QString>, ServiceFailure>>
    microphoneDevice() override;
    QCoro::Task<std::vector<AudioFrame>> nextFrames() override;
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    start(TrackSet sources, std::optional<SourceFilter> filter) override;
    void stopDelivery() override { m_service.pipeline().stop(); }
    QCoro::Task<> stop() override;
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    restartComputerAudio(SourceFilter filter) override;
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>> restartMicrophone() override;
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    verifySetup(SourceFilter filter) override;
    quint64 droppedBuffers() const override { return m_service.pipeline().refused(); }
    bool openSoundSettings(Track track) override;

private:
    struct Wait;

    void wakeReader();

    AudioCaptureService m_service;
    // Receives the pipeline's news of frames on the main thread; dies first,
    // so no news arrives after the adapter is gone.
    QObject m_context;
    std::coroutine_handle<> m_reader;
    bool m_closed = false;
};

#pragma once

#include "model/AudioCapturePort.h"

#include "capture/AudioCaptureService.h"

// The model's capture port on the audio capture service. The filters it is
// given are those of ScreenContextAdapter.
class AudioCaptureAdapter final : public AudioCapturePort {
public:
    explicit AudioCaptureAdapter(Clock &clock);

    AudioCaptureService &service() { return m_service; }

    bool microphoneAuthorized() const override { return m_service.microphoneAuthorized(); }
    QCoro::Task<bool> requestMicrophoneForSetup() override;
    QCoro::Task<std::optional<AudioFrame>> nextFrame() override;
    QCoro::Task<std::expected<void, ServiceFailure>> start(TrackSet sources,
                                                           std::optional<SourceFilter> filter) override;
    void stopDelivery() override { m_service.pipeline().stop(); }
    QCoro::Task<> stop() override;
    QCoro::Task<std::expected<void, ServiceFailure>> restartComputerAudio(SourceFilter filter) override;
    QCoro::Task<std::expected<void, ServiceFailure>> verifySetup(SourceFilter filter) override;
    bool openSoundSettings(Track track) override;

private:
    AudioCaptureService m_service;
};

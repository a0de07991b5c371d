#pragma once

#include "model/LiveSpeechPort.h"

#include "backend/LiveGateway.h"

// The model's live connection port on one LiveGateway.
class LiveSpeechAdapter final : public LiveSpeechPort {
public:
    LiveSpeechAdapter(const QUrl &base, Clock &clock, EventHandler event, FailureHandler failure);

    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    connect(QString ticket, QUuid sessionID, TrackSet sources) override;
    [[nodiscard]] QCoro::Task<std::expected<void, QString>>
    send(std::vector<AudioFrame> frames) override;
    QCoro::Task<> pause() override;
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>> resume() override;
    QCoro::Task<> stop() override;

private:
    // Shared with the gateway's own running work.
    std::shared_ptr<LiveGateway> m_gateway;
};

/*
 * Answers the model's screen port from one ScreenContextService held by value, so the service
 * lives exactly as long as the adapter. Plain queries and commands go straight through inline and
 * keep no copy here, so each answer is the service's state at the moment of the call.
 */
#pragma once

#include "model/ScreenContextPort.h"

#include "capture/screen/ScreenContextService.h"

// The model's screen port on the screen-context service. Filters carry the
// service's ContentFilter.
class ScreenContextAdapter final : public ScreenContextPort {
public:
    explicit ScreenContextAdapter(Clock &clock);

    // Hands out the held service itself: a change made through this reference shows in the port's
    // answers too. The reference must not outlive the adapter.
    ScreenContextService &service() { return m_service; }

    bool captureAuthorized() const override { return m_service.captureAuthorized(); }
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    loadSources(bool requestPermission) override;
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>>
    prepareComputerAudio(bool requestPermission) override;
    [[nodiscard]] std::expected<SourceFilter, ServiceFailure> computerAudioFilter() const override;
    [[nodiscard]] std::expected<SourceFilter, ServiceFailure> filter() const override;
    [[nodiscard]] QCoro::Task<std::expected<void, ServiceFailure>> capture() override;
    void clear() override { m_service.clear(); }
    bool snapshotHeld() const override;
    std::optional<HeldScreenshot> completeSnapshot() const override;
    QList<Source> sources() const override;
    QString selectedID() const override { return m_service.selectedID(); }
    void setSelectedID(const QString &id) override { m_service.setSelectedID(id); }
    QString permission() const override { return m_service.permission(); }
    // A missing image becomes an empty array, so callers test for emptiness, not for an optional.
    QByteArray snapshotPng() const override { return m_service.imageData().value_or(QByteArray()); }
    QString snapshotSource() const override { return m_service.snapshotSource(); }

private:
    ScreenContextService m_service;
};

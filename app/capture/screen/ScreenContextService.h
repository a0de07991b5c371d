#pragma once

#include "CaptureSource.h"
#include "capture/CaptureFailure.h"
#include "capture/ContentFilter.h"
#include "capture/ShareableContent.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// The screen sources the user can choose from, the choice, and the one
// screenshot held for the next request. Lives on the main thread.
class ScreenContextService final : public QObject {
    Q_OBJECT

public:
    explicit ScreenContextService(Clock &clock, QObject *parent = nullptr);
    ~ScreenContextService() override;

    const std::vector<CaptureSource> &sources() const { return m_sources; }
    QString selectedID() const { return m_selectedID; }
    void setSelectedID(const QString &id);
    const std::optional<QImage> &snapshot() const { return m_snapshot; }
    std::optional<QDateTime> snapshotTime() const { return m_snapshotTime; }
    QString snapshotSource() const { return m_snapshotSource; }
    QString permission() const { return m_permission; }
    const std::optional<QByteArray> &imageData() const { return m_imageData; }
    std::optional<QUuid> contextID() const { return m_contextID; }

    std::optional<CaptureSource> selected() const;
    // Nothing here asks permission: the screen is there whenever an X11
    // display answers, computer audio whenever the sound server does.
    bool captureAuthorized() const;

    // Lists the windows, displays and applications of the X11 display; fails
    // with noX11Display() where none answers.
    [[nodiscard]] QCoro::Task<std::expected<void, CaptureFailure>>
    loadSources(bool requestPermission = false);
    // Loads the sources where an X11 display answers; succeeds without one,
    // as computer audio needs none.
    [[nodiscard]] QCoro::Task<std::expected<void, CaptureFailure>>
    prepareComputerAudio(bool requestPermission = false);

    // All computer audio but this app's: the first display's programs, or,
    // with no X11 display, every program.
    [[nodiscard]] std::expected<ContentFilter, CaptureError> computerAudioFilter() const;
    [[nodiscard]] std::expected<ContentFilter, CaptureError> filter() const;

    // Takes and holds a screenshot of the chosen source for 300 seconds, in
    // place of the one held; a capture that fails keeps the one held.
    [[nodiscard]] QCoro::Task<std::expected<void, CaptureFailure>> capture();
    // Drops the held screenshot and abandons a capture under way.
    void clear();

    // Why windows, displays and screenshots are off where no X11 display
    // answers.
    static PlatformError noX11Display();

Q_SIGNALS:
    void sourcesChanged();
    void selectedIDChanged();
    void snapshotChanged();
    void snapshotTimeChanged();
    void snapshotSourceChanged();
    void permissionChanged();

private:
    struct Expiry {
        bool cancelled = false;
    };

    void setPermission(const QString &text);
    void setSources(std::vector<CaptureSource> sources);
    std::vector<ShareableApplication> ownApplications() const;
    void store(QImage image, QByteArray png, QString sourceName, QUuid id);
    void dropScreenshot();
    static QCoro::Task<> expire(QPointer<ScreenContextService> service, Clock *clock,
                                std::shared_ptr<Expiry> expiry, QUuid id);

    Clock &m_clock;
    std::vector<CaptureSource> m_sources;
    QString m_selectedID;
    std::optional<QImage> m_snapshot;
    std::optional<QDateTime> m_snapshotTime;
    QString m_snapshotSource;
    QString m_permission;
    std::optional<ShareableContent> m_content;
    std::shared_ptr<Expiry> m_expiry;
    std::optional<QByteArray> m_imageData;
    // The identifier of the held screenshot.
    std::optional<QUuid> m_contextID;
    // The identifier of the capture waiting for its screenshot; a newer
    // capture or clear() replaces or drops it, and the waiting one then
    // stores nothing.
    std::optional<QUuid> m_captureUnderWay;
};

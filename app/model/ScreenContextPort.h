#pragma once

#include "HeldScreenshot.h"
#include "ServiceFailure.h"
#include "SourceFilter.h"

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

// What the model needs of the screen-context service.
class ScreenContextPort {
public:
    virtual ~ScreenContextPort() = default;

    // Whether screen and computer-audio capture is allowed; never prompts.
    virtual bool captureAuthorized() const = 0;

    // Loads the shareable windows, displays and applications. Without
    // `requestPermission` it fails at once while capture is not allowed.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>>
    loadSources(bool requestPermission) = 0;
    // Loads the content the computer-audio filter is made from.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>>
    prepareComputerAudio(bool requestPermission) = 0;

    // The whole first display's audio, without this app's own.
    [[nodiscard]] virtual std::expected<SourceFilter, ServiceFailure>
    computerAudioFilter() const = 0;
    // The source chosen on the Sources page.
    [[nodiscard]] virtual std::expected<SourceFilter, ServiceFailure> filter() const = 0;

    // Takes one screenshot of the chosen source and holds it as the context
    // of the next answer request.
    [[nodiscard]] virtual QCoro::Task<std::expected<void, ServiceFailure>> capture() = 0;

    // Drops the held screenshot and cancels its expiry.
    virtual void clear() = 0;

    // ---- answers
    // Whether a screenshot is held for the next request, complete or not.
    virtual bool snapshotHeld() const = 0;
    // The held screenshot when its image, capture time and identifier are
    // all there.
    virtual std::optional<HeldScreenshot> completeSnapshot() const = 0;
    // ---- end of answers

    // ---- what the main window shows of the service
    // A source the user can choose, as the picker lists it.
    struct Source {
        QString id;
        QString name;
        bool operator==(const Source &) const = default;
    };
    virtual QList<Source> sources() const = 0;
    virtual QString selectedID() const = 0;
    virtual void setSelectedID(const QString &id) = 0;
    // How far screen capture was checked, in the service's own words.
    virtual QString permission() const = 0;
    // The held screenshot as PNG and the name of its source; empty while none
    // is held.
    virtual QByteArray snapshotPng() const = 0;
    virtual QString snapshotSource() const = 0;
    // Set by the main window; called on the main thread after any of the
    // values above changed.
    std::function<void()> onPublishedChange;
    // ---- end of what the main window shows
};

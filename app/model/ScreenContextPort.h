#pragma once

#include "HeldScreenshot.h"
#include "ServiceFailure.h"
#include "SourceFilter.h"

#include <qcoro/qcorotask.h>

#include <expected>
#include <optional>

// What the model needs of the screen-context service.
class ScreenContextPort {
public:
    virtual ~ScreenContextPort() = default;

    // Whether screen and computer-audio capture is allowed; never prompts.
    virtual bool captureAuthorized() const = 0;

    // Loads the shareable windows, displays and applications. Without
    // `requestPermission` it fails at once while capture is not allowed.
    virtual QCoro::Task<std::expected<void, ServiceFailure>> loadSources(bool requestPermission)
        = 0;
    // Loads the content the computer-audio filter is made from.
    virtual QCoro::Task<std::expected<void, ServiceFailure>>
    prepareComputerAudio(bool requestPermission) = 0;

    // The whole first display's audio, without this app's own.
    virtual std::expected<SourceFilter, ServiceFailure> computerAudioFilter() const = 0;
    // The source chosen on the Sources page.
    virtual std::expected<SourceFilter, ServiceFailure> filter() const = 0;

    // Takes one screenshot of the chosen source and holds it as the context
    // of the next answer request.
    virtual QCoro::Task<std::expected<void, ServiceFailure>> capture() = 0;

    // Drops the held screenshot and cancels its expiry.
    virtual void clear() = 0;

    // ---- answers
    // Whether a screenshot is held for the next request, complete or not.
    virtual bool snapshotHeld() const = 0;
    // The held screenshot when its image, capture time and identifier are
    // all there.
    virtual std::optional<HeldScreenshot> completeSnapshot() const = 0;
    // ---- end of answers
};

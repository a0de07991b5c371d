#pragma once

#include "HeldScreenshot.h"

#include <optional>

// What the model needs of the screen-context service.
class ScreenContextPort {
public:
    virtual ~ScreenContextPort() = default;

    // Whether screen and computer-audio capture is allowed; never prompts.
    virtual bool captureAuthorized() const = 0;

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

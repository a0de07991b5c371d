#pragma once

#include "capture/CaptureFailure.h"

#include <QRegion>

#include <expected>
#include <vector>

struct VisibleWindows {
    // The parts of the windows that show on screen: their areas less every
    // viewable window stacked above them.
    QRegion visible;
    // The smallest rectangle holding the windows' whole areas.
    QRect bounds;
};

// Where the given windows are and what of them shows, in root coordinates.
// Windows that are gone or not viewable add nothing. Fails when the X server
// cannot be reached.
[[nodiscard]] std::expected<VisibleWindows, PlatformError>
visibleWindows(const std::vector<quint32> &windows);

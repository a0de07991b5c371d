/*
 * Turns one fetched ShareableContent into the flat list of choices, giving each an id, a label and
 * a copy of its record. The prefix of the id keeps a window, a process and a display with the same
 * number apart.
 */
#include "CaptureSourceList.h"

#include "SourceExclusion.h"

std::vector<CaptureSource> captureSources(const ShareableContent &content)
{
    std::vector<CaptureSource> sources;
    for (const ShareableWindow &window : content.windows) {
        if (!window.owningApplication || isExcludedApplication(*window.owningApplication))
            continue;
        // Both sides must exceed the limit, so a 400 by 80 window is dropped. Sizes are in points,
        // not pixels.
        if (!(window.frame.width() > 80 && window.frame.height() > 80) || window.title.isEmpty())
            continue;
        sources.push_back(
            { QStringLiteral("w:%1").arg(window.windowID),
              window.owningApplication->applicationName + QStringLiteral(" · ") + window.title,
              window });
    }
    // The front() below needs a display to exist.
    if (!content.displays.empty()) {
        for (const ShareableApplication &application : content.applications) {
            if (isExcludedApplication(application) || application.applicationName.isEmpty())
                continue;
            sources.push_back({ QStringLiteral("a:%1").arg(application.processID),
                                QStringLiteral("App · ") + application.applicationName,
                                ApplicationOnDisplay { application, content.displays.front() } });
        }
    }
    // Numbers the labels from 1 in list order; the id uses displayID instead.
    int position = 0;
    for (const ShareableDisplay &display : content.displays) {
        sources.push_back({ QStringLiteral("d:%1").arg(display.displayID),
                            QStringLiteral("Display %1 · %2 × %3")
                                .arg(++position)
                                .arg(display.geometry.width())
                                .arg(display.geometry.height()),
                            display });
    }
    return sources;
}

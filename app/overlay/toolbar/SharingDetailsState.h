#pragma once

#include "overlay/common/OverlayText.h"

#include <QString>

// The panel's band that explains exclusion from screen sharing.
struct SharingDetailsState {
    // The height the band adds to the panel while shown.
    static constexpr int height = 176;

    bool shown = false;
    QString title;
    QString tag; // in the warning colour in both states
    QString explanation;
    QString note;
    QString closeText;
    bool operator==(const SharingDetailsState &) const = default;
};

SharingDetailsState sharingDetailsState(const QString &overlayDetails, bool exclusionRequested,
                                        const Translate &t);

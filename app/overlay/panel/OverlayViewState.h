#pragma once

#include "overlay/panel/OverlayRow.h"

#include <QList>
#include <QString>

// What the panel's view reads of the model.
struct OverlayViewInputs {
    QString answer {};
    bool busy = false;
    bool answerCollapsed = false;
    bool showLiveTranscript = false;
    QString overlayDetails {};
    bool sessionActive = false;
    bool preparingListening = false;
    QString listeningMessage {};
    bool rightToLeft = false;
    QString appearance {};
};

// One shown row and where it sits in the panel.
struct OverlayRowPlacement {
    OverlayRow row;
    int top = 0;
    int height = 0;

    bool operator==(const OverlayRowPlacement &) const = default;
};

// The panel's view as its inputs make it: which rows show, how tall it wants
// to be, its scheme and direction.
struct OverlayViewState {
    // An answer is streaming or shown, and the user has not collapsed it.
    bool expanded = false;
    // The rows shown, top to bottom.
    QList<OverlayRow> rows;
    bool light = false;
    bool rightToLeft = false;

    static OverlayViewState from(const OverlayViewInputs &inputs);
    bool operator==(const OverlayViewState &) const = default;

    // The sum of the shown rows' heights.
    int height() const;
    // The rows laid out in a panel `panelHeight` high. A panel lower than
    // its rows (the screen's work area is too low) takes the difference from
    // the answer area, which scrolls, so the composer and the toolbar stay.
    QList<OverlayRowPlacement> placements(int panelHeight) const;
};

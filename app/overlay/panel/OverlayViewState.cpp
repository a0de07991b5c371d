/*
 * Derives from a snapshot of the model which rows show, and from those the wanted height and each
 * row's place. It works on values alone, so equal inputs give equal states, and the view can
 * compare two states to skip needless layout.
 */
#include "overlay/panel/OverlayViewState.h"

#include <algorithm>

OverlayViewState OverlayViewState::from(const OverlayViewInputs &inputs)
{
    OverlayViewState state;
    // Busy opens the answer row even before there is text; collapsing overrides both.
    state.expanded = (!inputs.answer.isEmpty() || inputs.busy) && !inputs.answerCollapsed;
    // Any other value, an empty one included, gives the dark scheme.
    state.light = inputs.appearance == QStringLiteral("light");
    state.rightToLeft = inputs.rightToLeft;
    const bool statusShown
        = inputs.sessionActive || inputs.preparingListening || !inputs.listeningMessage.isEmpty();
    for (const OverlayRow row : allOverlayRows) {
        const bool shown = [&] {
            switch (row) {
            case OverlayRow::liveTranscript:
                return inputs.showLiveTranscript;
            case OverlayRow::answer:
                return state.expanded;
            case OverlayRow::details:
                return !inputs.overlayDetails.isEmpty();
            case OverlayRow::status:
                return statusShown;
            case OverlayRow::composer:
            case OverlayRow::toolbar:
                break;
            }
            return true;
        }();
        if (shown)
            state.rows.append(row);
    }
    return state;
}

int OverlayViewState::height() const
{
    int total = 0;
    for (const OverlayRow row : rows)
        total += overlayRowHeight(row);
    return total;
}

QList<OverlayRowPlacement> OverlayViewState::placements(int panelHeight) const
{
    // With rows wanting 400 in a panel of 360, the answer row loses 40 and the rows below it move
    // up as much. A taller panel gives 0, so no row stretches.
    const int shortfall = std::max(0, height() - panelHeight);
    QList<OverlayRowPlacement> placed;
    int top = 0;
    for (const OverlayRow row : rows) {
        int rowHeight = overlayRowHeight(row);
        if (row == OverlayRow::answer)
            rowHeight = std::max(0, rowHeight - shortfall);
        placed.append({ row, top, rowHeight });
        top += rowHeight;
    }
    return placed;
}

/*
 * Works out what the sharing band shows from the model's details key and the exclusion request.
 * The texts are filled in even when the band is hidden, so only `shown` tells whether it is open.
 */
#include "overlay/toolbar/SharingDetailsState.h"

#include "overlay/toolbar/SharingWording.h"

SharingDetailsState sharingDetailsState(const QString &overlayDetails, bool exclusionRequested,
                                        const Translate &t)
{
    const auto text
        = [&t](const SharingWording::Pair &pair) { return t(pair.english, pair.arabic); };
    SharingDetailsState state;
    // An exact match: an empty key or "Sharing" leaves the band hidden.
    state.shown = overlayDetails == QStringLiteral("sharing");
    state.title = text(SharingWording::title);
    state.tag = text(exclusionRequested ? SharingWording::requestedTag : SharingWording::offTag);
    state.explanation = text(exclusionRequested ? SharingWording::requestedExplanation
                                                : SharingWording::offExplanation);
    state.note = text(SharingWording::note);
    state.closeText = text(SharingWording::gotIt);
    return state;
}

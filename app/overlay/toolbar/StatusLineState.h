#pragma once

#include "overlay/common/OverlayText.h"

#include "SessionMachine.h"
#include "SessionPhase.h"

#include <QString>

// What the status line reads of the model.
struct StatusLineInputs {
    QString listeningMessage {};
    bool preparingListening = false;
    SessionPhase phase = SessionPhase::idle;
    // The sources the session captures: the listening message names only these.
    TrackSet sources { Track::microphone, Track::system };
};

struct StatusLineState {
    QString message;
    // The dot takes the tint while audio is taken in, else the secondary colour.
    bool accentDot = false;

    static StatusLineState from(const StatusLineInputs &inputs, const Translate &t);

    bool operator==(const StatusLineState &) const = default;
};

#pragma once

#include "ActionButton.h"
#include "SessionPhase.h"

#include <QString>

#include <optional>

// What the session row shows in one phase: the first button and its look,
// and the stop button while a session runs.
struct SessionControlsState {
    enum class FirstButton { resume, pause, start };

    FirstButton first = FirstButton::start;
    ActionButton::Look firstLook = ActionButton::Look::primary;
    bool firstEnabled = true;
    bool stopShown = false;
    bool stopEnabled = false;

    // A start being prepared (`preparing`: the model's preparingListening)
    // shows as a session starting, so its Pause or Stop calls it off.
    static SessionControlsState forPhase(SessionPhase phase, bool preparing = false);
    bool operator==(const SessionControlsState &) const = default;
};

QString toString(SessionControlsState::FirstButton button);
std::optional<SessionControlsState::FirstButton> firstButtonFromString(const QString &text);

// The elapsed session time as minutes and seconds ("%02d:%02d"), the minutes
// not limited to two digits. A time that is not a finite positive number
// shows as 00:00.
QString elapsedText(double seconds);

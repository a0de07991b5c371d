#pragma once

#include "overlay/common/OverlayText.h"

#include "SessionPhase.h"

#include <QString>

#include <array>

// What the panel's toolbar reads of the model.
struct ToolbarInput {
    SessionPhase phase = SessionPhase::idle;
    bool preparingListening = false;
    bool answerCheckInProgress = false;
    bool busy = false;
    bool answerEmpty = true;
    bool answerCollapsed = false;
    bool exclusionRequested = false;
    // Read when the snapshot button is clicked.
    bool screenSourceSelected = false;
};

struct ToolsMenuEntry {
    QString text;
    // Main-window page; empty for the screen-sharing details.
    QString page;
    bool operator==(const ToolsMenuEntry &) const = default;
};

// Everything the toolbar shows, in its items' order.
struct ToolbarState {
    QString settingsAccessibleName;
    QString settingsTip;

    QString snapshotTip;
    // Without a selected source the snapshot button opens this page instead.
    QString snapshotPage;

    bool exclusionOn = false; // the crossed-out eye in the accent colour
    QString exclusionAccessibleName;
    QString exclusionValue;
    QString exclusionTip;

    QString toolsTip;
    // A null text is the divider.
    std::array<ToolsMenuEntry, 5> toolsMenu;

    bool listeningAccent = false;
    bool listeningSpinner = false;
    QString listeningAccessibleName;
    QString listeningTip;

    // "Answer now" and the stop button come and go together.
    bool sessionControlsShown = false;
    QString answerNowText;
    bool answerNowEnabled = false;
    QString answerNowTip;
    QString stopTip;

    QString historyText;
    QString historyTip;

    bool chevronShown = false;
    bool chevronUp = false; // the answer is collapsed
    QString chevronTip;

    bool operator==(const ToolbarState &) const = default;
};

ToolbarState toolbarState(const ToolbarInput &input, const Translate &t);

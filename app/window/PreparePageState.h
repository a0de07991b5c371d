#pragma once

#include "SessionPhase.h"

#include <QString>

#include <optional>

// What the Prepare page enables and shows beyond its bound fields.
struct PreparePageState {
    // The mode segments, both source checkboxes and the source button.
    bool sessionChoicesEnabled = true;
    bool sourceButtonShown = false;
    // The chosen screen source's name, shown as it is; absent: the page's own
    // prompt to choose one.
    std::optional<QString> sourceButtonName;

    static PreparePageState make(SessionPhase phase, bool systemAudio,
                                 std::optional<QString> selectedSource);
    bool operator==(const PreparePageState &) const = default;
};

#pragma once

#include "overlay/common/OverlayText.h"

#include <QString>

#include <optional>

// What the composer row reads of the model and of the panel.
struct ComposerInputs {
    QString prompt {};
    bool busy = false;
    std::optional<QString> error {};
    // The answer area shows, and with it the error.
    bool expanded = false;
};

struct ComposerState {
    QString fieldLabel;
    QString placeholder;
    // Exactly while the prompt is empty, focused or not.
    bool placeholderVisible = true;
    // While busy the button cancels the answer; otherwise it submits.
    bool cancels = false;
    QString buttonIcon;
    QString buttonLabel;
    // One line over the row's bottom edge, while the answer area is hidden.
    std::optional<QString> errorLine;

    static ComposerState from(const ComposerInputs &inputs, const Translate &t);

    bool operator==(const ComposerState &) const = default;
};

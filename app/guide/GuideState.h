#pragma once

#include "guide/GuideFields.h"
#include "guide/GuideRules.h"
#include "guide/GuideTexts.h"

#include <QString>

#include <optional>

// The control beside Back: on step 1 it leaves the audio setup for later,
// on steps 2 to 8 it ends the guide.
enum class GuideSecondary { none, explore, skip };

// What a step adds under its detail text.
enum class GuideExtras { none, permission, keycap, movement };

QString toString(GuideSecondary secondary);
std::optional<GuideSecondary> guideSecondaryFromString(const QString &text);
QString toString(GuideExtras extras);
std::optional<GuideExtras> guideExtrasFromString(const QString &text);

// What the model holds that the guide's column shows.
struct GuideInputs {
    qint64 storedStep = 0;
    GuideRules::AudioGate audio;
};

// Everything the guide shows for its fields and the model's state.
struct GuideState {
    int step = 0;
    // Step 0 is the welcome screen; there is no column then.
    bool welcome = true;
    bool expanded = false;
    bool ready = true;
    // "02 / 10" on step 1: one-based step and count, ASCII digits.
    QString counter;
    QString title;
    int titleSize = 35;
    QString detail;
    GuideExtras extras = GuideExtras::none;
    // The gap above the extras and above the primary button.
    int extrasGap = 0;
    int primaryGap = 34;
    // A single blank while ready, so the row keeps its height.
    QString hint;
    QString primaryLabel;
    // The primary button ends the guide instead of moving on.
    bool primaryCompletes = false;
    QString backLabel;
    GuideSecondary secondary = GuideSecondary::none;
    QString secondaryLabel;
};

GuideState guideState(const GuideFields &fields, const GuideInputs &inputs, const Translate &t);

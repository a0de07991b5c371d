#pragma once

#include "overlay/panel/OverlayGlass.h"

#include <QString>

#include <array>
#include <optional>

// The panel's rows, top to bottom.
enum class OverlayRow { composer, liveTranscript, answer, details, status, toolbar };

inline constexpr std::array<OverlayRow, 6> allOverlayRows {
    OverlayRow::composer, OverlayRow::liveTranscript, OverlayRow::answer,
    OverlayRow::details,  OverlayRow::status,         OverlayRow::toolbar,
};

// The fixed height of a row.
int overlayRowHeight(OverlayRow row);
OverlayGlass::Band overlayRowBand(OverlayRow row);
// The row widget's object name, which tests and later rows find it by.
QString overlayRowObjectName(OverlayRow row);

QString toString(OverlayRow row);
std::optional<OverlayRow> overlayRowFromString(const QString &text);

#pragma once

#include "ScreenRect.h"

#include <QList>

// The floating panel's standard sizes and the rules that size, clamp and move
// its frame across the screens. `screens` are the screens' usable areas in
// the system's screen order; that order breaks ties.
namespace OverlayLayout {

inline constexpr double width = 600;
// The narrowest the rules fit a frame to.
inline constexpr double minimumWidth = 480;
// The base height, and the smallest the rules allow.
inline constexpr double compactHeight = 112;
inline constexpr double answerHeight = 320;

double height(bool answer, bool details);

// The frame clamped into the screen that holds most of it.
ScreenRect fit(const ScreenRect &frame, const QList<ScreenRect> &screens);

// The frame given a new height, keeping its top and left edges, then fitted.
ScreenRect resized(const ScreenRect &frame, double newHeight, const QList<ScreenRect> &screens);

// The frame moved by a step (dy positive is up). A step that would leave the
// current screen either stops at its edge or jumps whole onto the
// neighbouring screen.
ScreenRect moved(const ScreenRect &frame, double dx, double dy, const QList<ScreenRect> &screens);

} // namespace OverlayLayout

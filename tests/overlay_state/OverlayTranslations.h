/*
 * Two Translate functions that return their English or Arabic argument unchanged.
 */
#pragma once

#include "overlay/common/OverlayText.h"

inline const Translate english = [](const QString &text, const QString &) { return text; };
inline const Translate arabic = [](const QString &, const QString &text) { return text; };

#pragma once

#include "capture/ShareableContent.h"

// Applications whose windows are never offered as screen sources: this
// application itself, and password managers and keyrings, whose windows hold
// secrets.
bool isExcludedApplication(const ShareableApplication &application);

// This application itself: this process, or a window class of its own.
bool isOwnApplication(const ShareableApplication &application);

#pragma once

#include "CaptureSource.h"
#include "capture/ShareableContent.h"

#include <vector>

// The sources offered to the user from one fetch, unsorted: the titled windows
// larger than 80 by 80 points that a program owns, then the programs (only
// when there is a display to capture them on), then the displays. Excluded
// programs and their windows are left out.
std::vector<CaptureSource> captureSources(const ShareableContent &content);

#pragma once

#include "capture/CaptureFailure.h"
#include "capture/ShareableContent.h"

#include <qcoro/qcorotask.h>

#include <expected>

// Reads what can be captured now: the window manager's client windows that
// are on screen (desktop windows left out), the programs that own them, and
// the screens. The X server is read on a worker thread; the rest is put
// together on the main thread. Fails when the X server cannot be reached.
[[nodiscard]] QCoro::Task<std::expected<ShareableContent, PlatformError>> fetchShareableContent();

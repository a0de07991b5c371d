#pragma once

#include "capture/CaptureFailure.h"
#include "capture/ContentFilter.h"

#include <QImage>
#include <QSize>
#include <qcoro/qcorotask.h>

#include <expected>

// Takes one screenshot of what the filter includes, at the given pixel size,
// without the pointer. Whatever the filter leaves out, including every window
// of this application, comes out black. Runs on the main thread; the windows'
// placement is read on a worker thread in the meantime.
[[nodiscard]] QCoro::Task<std::expected<QImage, CaptureFailure>>
grabScreenshot(ContentFilter filter, QSize pixelSize);

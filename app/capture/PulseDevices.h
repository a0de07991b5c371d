#pragma once

#include "PulseConnection.h"

#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>

// Finding the devices the capture records from, on a sound server.
namespace PulseDevices {

// The default source: the microphone.
[[nodiscard]] QCoro::Task<std::expected<PulseDeviceInfo, PulseError>>
defaultSource(std::shared_ptr<PulseConnection> connection);

// The monitor of a sink: what the sink plays. A sink without a monitor is
// an error (no such entity); no other source stands in for it.
[[nodiscard]] QCoro::Task<std::expected<PulseDeviceInfo, PulseError>>
sinkMonitor(std::shared_ptr<PulseConnection> connection, QString sink);

} // namespace PulseDevices

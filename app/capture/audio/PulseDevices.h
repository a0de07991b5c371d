#pragma once

#include "PulseConnection.h"

#include <qcoro/qcorotask.h>

#include <expected>
#include <memory>

// Finding the devices the capture records from, on a sound server.
namespace PulseDevices {

// The microphone: the default source when it is a source of its own. A
// server names a sink's monitor the default once the last microphone went
// away, and a user may choose one to record the speakers elsewhere; then it
// is the `previous` microphone while that is still there, else the first
// source of its own the server lists, the one plugged in longest. Never a
// monitor: with no microphone at all, "no such entity".
[[nodiscard]] QCoro::Task<std::expected<PulseDeviceInfo, PulseError>>
microphone(std::shared_ptr<PulseConnection> connection, QString previous = QString());

// The monitor of a sink: what the sink plays. A sink without a monitor is
// an error (no such entity); no other source stands in for it.
[[nodiscard]] QCoro::Task<std::expected<PulseDeviceInfo, PulseError>>
sinkMonitor(std::shared_ptr<PulseConnection> connection, QString sink);

// The error a stream recording `source` ended with, as the capture tells
// it. The server kills a stream that may not move also when its device goes
// away: a killed stream whose device is gone ends with "no such entity", a
// device gone, not as one a mixer or the user ended. Any other error stays.
[[nodiscard]] QCoro::Task<PulseError> streamEnd(std::shared_ptr<PulseConnection> connection,
                                                QString source, PulseError error);

// Whether the server no longer knows `source`; false where it cannot be
// asked.
[[nodiscard]] QCoro::Task<bool> gone(std::shared_ptr<PulseConnection> connection, QString source);

} // namespace PulseDevices

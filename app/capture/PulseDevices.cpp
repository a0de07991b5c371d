/*
 * Resolves names known to the sound server into the details a recording needs, one awaited request
 * at a time. Each step ends at the first failure and hands the server's error on unchanged, while
 * an empty name becomes PA_ERR_NOENTITY. The connection is taken by value, so the coroutine keeps
 * it alive across its awaits.
 */
#include "PulseDevices.h"

#include <qcoro/qcorofuture.h>

#include <pulse/def.h>

namespace PulseDevices {

QCoro::Task<std::expected<PulseDeviceInfo, PulseError>>
defaultSource(std::shared_ptr<PulseConnection> connection)
{
    const auto server = co_await connection->serverInfo();
    if (!server)
        co_return std::unexpected(server.error());
    if (server->defaultSource.isEmpty())
        co_return std::unexpected(PulseError { PA_ERR_NOENTITY });
    co_return co_await connection->sourceInfo(server->defaultSource);
}

QCoro::Task<std::expected<PulseDeviceInfo, PulseError>>
sinkMonitor(std::shared_ptr<PulseConnection> connection, QString sink)
{
    if (sink.isEmpty())
        co_return std::unexpected(PulseError { PA_ERR_NOENTITY });
    const auto info = co_await connection->sinkInfo(sink);
    if (!info)
        co_return std::unexpected(info.error());
    if (info->monitorSource.isEmpty())
        co_return std::unexpected(PulseError { PA_ERR_NOENTITY });
    // The monitor's name takes the place of the sink's; rate and channels come from the sink.
    co_return PulseDeviceInfo { info->monitorSource, QString(), info->sampleRate, info->channels,
                                0 };
}

} // namespace PulseDevices

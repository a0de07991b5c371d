/*
 * Chooses the source a recording reads from and works out why a stream ended, by querying the
 * server through PulseConnection. The coroutines take the connection and names by value, so both
 * stay alive across each co_await. PA_ERR_NOENTITY is the shared answer for a device that does not
 * exist.
 */
#include "PulseDevices.h"

#include <qcoro/qcorofuture.h>

#include <pulse/def.h>

#include <algorithm>

namespace PulseDevices {

QCoro::Task<std::expected<PulseDeviceInfo, PulseError>>
microphone(std::shared_ptr<PulseConnection> connection, QString previous)
{
    const auto server = co_await connection->serverInfo();
    if (!server)
        co_return std::unexpected(server.error());
    const auto sources = co_await connection->sources();
    if (!sources)
        co_return std::unexpected(sources.error());
    const auto ownSource = [](const PulseDeviceInfo &source) { return !source.monitorOfSink; };
    // The server's default wins over the previous choice. If the default is a sink's monitor,
    // ownSource rejects it and `previous` is tried, then the first source that is no monitor.
    for (const QString &wanted : { server->defaultSource, previous }) {
        const auto found = std::ranges::find(*sources, wanted, &PulseDeviceInfo::name);
        if (!wanted.isEmpty() && found != sources->end() && ownSource(*found))
            co_return *found;
    }
    const auto first = std::ranges::find_if(*sources, ownSource);
    if (first == sources->end())
        co_return std::unexpected(PulseError { PA_ERR_NOENTITY });
    co_return *first;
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
    // Filled from the sink's answer without querying the monitor itself, so index 0 is not the
    // monitor's index; identify it by name.
    co_return PulseDeviceInfo { .name = info->monitorSource,
                                .monitorSource = QString(),
                                .sampleRate = info->sampleRate,
                                .channels = info->channels,
                                .index = 0,
                                .description = QString(),
                                .monitorOfSink = info->index };
}

QCoro::Task<PulseError> streamEnd(std::shared_ptr<PulseConnection> connection, QString source,
                                  PulseError error)
{
    // Only a killed stream leaves open whether its device vanished; other errors already name
    // their cause.
    if (error.code != PA_ERR_KILLED)
        co_return error;
    const bool deviceGone = co_await gone(std::move(connection), std::move(source));
    co_return deviceGone ? PulseError { PA_ERR_NOENTITY } : error;
}

QCoro::Task<bool> gone(std::shared_ptr<PulseConnection> connection, QString source)
{
    const auto info = co_await connection->sourceInfo(source);
    // A lookup that fails otherwise, as on a lost connection, proves nothing and yields false, so
    // streamEnd keeps PA_ERR_KILLED.
    co_return !info && info.error().code == PA_ERR_NOENTITY;
}

} // namespace PulseDevices

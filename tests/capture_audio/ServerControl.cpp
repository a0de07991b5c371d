/*
 * Lets tests act on the sound server from outside the code under test and look at what it holds.
 * Some functions read pactl's text output line by line, while others open a short-lived connection
 * of their own and block until the server answers. Nothing is kept between calls, so each one sees
 * the server as it is at that moment.
 */
#include "ServerControl.h"

#include "SoundServer.h"
#include "capture/PulseConnection.h"
#include "capture/PulseLock.h"

#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>

namespace ServerControl {

bool pactl(const QStringList &arguments)
{
    return sound_server::pactl(arguments);
}

bool killSourceOutput(unsigned index)
{
    auto connection = PulseConnection::create(QStringLiteral("Mixer"));
    if (!connection)
        return false;
    auto connecting = (*connection)->connect();
    connecting.waitForFinished();
    if (!connecting.result())
        return false;
    // Shared with the callback through a plain pointer to this stack frame, so the function may
    // not return while the operation is pending.
    struct Result {
        pa_threaded_mainloop *loop;
        // -1 means no answer yet; the callback sets 0 or a positive value.
        int success = -1;
    } result { (*connection)->mainloop() };
    {
        // Held from sending the request to reading the answer, so the callback can't signal before
        // the wait begins.
        PulseLock lock(result.loop);
        pa_operation *operation
            = pa_context_kill_source_output((*connection)->context(), index,
                                            [](pa_context *, int success, void *data) {
                                                auto *result = static_cast<Result *>(data);
                                                result->success = success;
                                                pa_threaded_mainloop_signal(result->loop, 0);
                                            },
                                            &result);
        if (!operation)
            return false;
        // The wait releases the lock while it sleeps. It can wake for other signals on the same
        // loop, hence the check of success each time.
        while (result.success < 0)
            pa_threaded_mainloop_wait(result.loop);
        pa_operation_unref(operation);
    }
    return result.success == 1;
}

QList<unsigned> sourceOutputs()
{
    QByteArray output;
    sound_server::pactl(
        { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs") },
        &output);
    QList<unsigned> indexes;
    for (const QByteArray &line : output.split('\n')) {
        // The output ends in a newline, so the split leaves an empty last piece.
        if (!line.isEmpty())
            indexes.append(line.split('\t').first().toUInt());
    }
    return indexes;
}

std::optional<unsigned> playbackOf(qint64 process)
{
    auto connection = PulseConnection::create(QStringLiteral("Mixer"));
    if (!connection)
        return std::nullopt;
    auto connecting = (*connection)->connect();
    connecting.waitForFinished();
    if (!connecting.result())
        return std::nullopt;
    auto listing = (*connection)->playbackStreams();
    listing.waitForFinished();
    const auto streams = listing.result();
    if (!streams)
        return std::nullopt;
    for (const PulsePlaybackInfo &each : *streams) {
        if (each.processID == process)
            return each.index;
    }
    return std::nullopt;
}

int recordingsOf(qint64 process)
{
    // The closing quote makes the match exact: process 12 doesn't count the recordings of process
    // 123.
    const QByteArray owner = "application.process.id = \"" + QByteArray::number(process) + '"';
    QByteArray listing;
    sound_server::pactl({ QStringLiteral("list"), QStringLiteral("source-outputs") }, &listing);
    int count = 0;
    for (const QByteArray &line : listing.split('\n')) {
        if (line.trimmed() == owner)
            ++count;
    }
    return count;
}

bool unloadNullSink(const QString &name)
{
    QByteArray output;
    sound_server::pactl(
        { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules") }, &output);
    const QByteArray argument = "sink_name=" + name.toUtf8();
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // The arguments are compared word by word, so "sink_name=a" doesn't match a module loaded
        // with "sink_name=ab". The size check comes first because an empty line has a single
        // field.
        if (fields.size() > 2 && fields[1] == "module-null-sink"
            && fields[2].split(' ').contains(argument))
            return pactl({ QStringLiteral("unload-module"), QString::fromLatin1(fields[0]) });
    }
    return false;
}

} // namespace ServerControl

/*
 * Acts on the sound server as a second client, either through a libpulse connection of its own or
 * by parsing what `pactl` prints. The libpulse calls are asynchronous: succeeds() and listed()
 * start an operation under the main loop's lock, then sleep until its callback has filled a struct
 * on their stack. killSourceOutput() joins the two, asking for the kill and then polling until the
 * stream is gone. RecordingKiller instead leaves a callback on its connection for as long as it
 * lives. The remaining queries take one snapshot per call, so their answers can be outdated by the
 * time the caller reads them.
 */
#include "ServerControl.h"

#include "SoundServer.h"
#include "capture/audio/PulseConnection.h"
#include "capture/audio/PulseLock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

namespace ServerControl {

std::shared_ptr<PulseConnection> connectAsMixer()
{
    auto connection = PulseConnection::create(QStringLiteral("Mixer"));
    if (!connection)
        return nullptr;
    auto connecting = (*connection)->connect();
    connecting.waitForFinished();
    if (!connecting.result())
        return nullptr;
    return *connection;
}

namespace {

// Runs an operation that answers with its success, and waits for the answer.
template<typename Start> bool succeeds(PulseConnection &connection, const Start &start)
{
    // The callback writes into this stack object through a plain pointer, so the function must not
    // return between starting the operation and its answer. -1 means "no answer yet"; libpulse
    // reports 0 or 1.
    struct Answer {
        pa_threaded_mainloop *loop;
        int success = -1;
    } answer { connection.mainloop() };
    PulseLock lock(answer.loop);
    pa_operation *operation = start(
        [](pa_context *, int success, void *data) {
            auto *answer = static_cast<Answer *>(data);
            answer->success = success;
            pa_threaded_mainloop_signal(answer->loop, 0);
        },
        &answer);
    if (!operation)
        return false;
    // Waiting gives up the lock while asleep, which lets the callback run. The condition is tested
    // again after each wake-up, since a signal on this loop need not be the one for this answer.
    while (answer.success < 0)
        pa_threaded_mainloop_wait(answer.loop);
    pa_operation_unref(operation);
    return answer.success == 1;
}

// Whether the server lists the record stream, asked through the connection.
bool listed(PulseConnection &connection, unsigned index)
{
    // An info query calls back once with the entry and once more to end the list, so "found" and
    // "finished" are kept apart.
    struct Query {
        pa_threaded_mainloop *loop;
        bool listed = false;
        bool done = false;
    } query { connection.mainloop() };
    PulseLock lock(query.loop);
    pa_operation *operation = pa_context_get_source_output_info(
        connection.context(), index,
        [](pa_context *, const pa_source_output_info *info, int last, void *data) {
            auto *query = static_cast<Query *>(data);
            if (info)
                query->listed = true;
            // Positive marks the end of the list, negative an error. An index the server does not
            // know ends in the error case with no entry before it, which leaves `listed` false.
            if (last != 0) {
                query->done = true;
                pa_threaded_mainloop_signal(query->loop, 0);
            }
        },
        &query);
    if (!operation)
        return false;
    while (!query.done)
        pa_threaded_mainloop_wait(query.loop);
    pa_operation_unref(operation);
    return query.listed;
}

// The fields of each record stream the server lists: its index, its source's
// index, its client's ('-' for the server's own), …
QList<QList<QByteArray>> sourceOutputRows()
{
    // Stays empty when `pactl` fails, and then no rows come back. A line "7\t2\t31\t…" becomes the
    // fields 7, 2 and 31: stream 7 records source 2 for client 31.
    QByteArray output;
    sound_server::pactl(
        { QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs") },
        &output);
    QList<QList<QByteArray>> rows;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty())
            rows.append(line.split('\t'));
    }
    return rows;
}

} // namespace

bool killSourceOutput(unsigned index)
{
    const auto connection = connectAsMixer();
    if (!connection)
        return false;
    const bool killed = succeeds(*connection, [&](pa_context_success_cb_t done, void *data) {
        return pa_context_kill_source_output(connection->context(), index, done, data);
    });
    if (!killed)
        return false;
    // PipeWire's server acknowledges a kill before it has ended the stream,
    // and drops what it has not done yet when the client that asked goes
    // away: the mixer stays until the stream is gone.
    const QDeadlineTimer deadline(5000);
    // Asks every 5 ms for up to 5 s; a stream still listed after that counts as not killed.
    while (listed(*connection, index)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

RecordingKiller::RecordingKiller()
{
    m_connection = connectAsMixer();
    if (!m_connection)
        return;
    {
        // The callback is in place before the subscription below is requested, so no announced
        // stream can slip by between the two. The block gives the lock back before succeeds()
        // takes it.
        PulseLock lock(m_connection->mainloop());
        pa_context_set_subscribe_callback(
            m_connection->context(),
            [](pa_context *context, pa_subscription_event_type_t event, uint32_t index, void *) {
                // The event packs the kind of object and what happened to it into one number: a
                // new record stream arrives as 0x03, its removal as 0x23. NEW is zero, so it has
                // to be compared after masking and cannot be tested as a bit.
                if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK)
                        == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT
                    && (event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_NEW) {
                    // This runs on the main loop's own thread, where waiting for an answer would
                    // block the loop that delivers it. The kill is therefore sent without a
                    // callback, and dropping the reference does not cancel it.
                    if (pa_operation *kill
                        = pa_context_kill_source_output(context, index, nullptr, nullptr))
                        pa_operation_unref(kill);
                }
            },
            nullptr);
    }
    m_watching = succeeds(*m_connection, [this](pa_context_success_cb_t done, void *data) {
        return pa_context_subscribe(m_connection->context(), PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT,
                                    done, data);
    });
}

RecordingKiller::~RecordingKiller()
{
    if (!m_connection)
        return;
    // With the lock held the callback cannot be running, and once it is cleared no later event
    // reaches it.
    PulseLock lock(m_connection->mainloop());
    pa_context_set_subscribe_callback(m_connection->context(), nullptr, nullptr);
}

QList<unsigned> sourceOutputs()
{
    QList<unsigned> indexes;
    for (const QList<QByteArray> &fields : sourceOutputRows()) {
        if (fields.size() > 2 && fields[2] != "-")
            indexes.append(fields[0].toUInt());
    }
    return indexes;
}

std::optional<unsigned> sourceOfRecording(unsigned recording)
{
    for (const QList<QByteArray> &fields : sourceOutputRows()) {
        if (fields.size() > 1 && fields[0].toUInt() == recording)
            return fields[1].toUInt();
    }
    return std::nullopt;
}

std::optional<unsigned> playbackOf(qint64 process)
{
    const auto connection = connectAsMixer();
    if (!connection)
        return std::nullopt;
    auto listing = connection->playbackStreams();
    listing.waitForFinished();
    const auto streams = listing.result();
    if (!streams)
        return std::nullopt;
    // The first stream in the server's order wins if the process plays several.
    for (const PulsePlaybackInfo &each : *streams) {
        if (each.processID == process)
            return each.index;
    }
    return std::nullopt;
}

int recordingsOf(qint64 process)
{
    // The long listing prints this property on an indented line, hence the trimming. Comparing the
    // whole line with its closing quote keeps process 12 from matching 123.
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

} // namespace ServerControl

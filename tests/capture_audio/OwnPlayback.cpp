/*
 * Plays a sine tone through the sound server. The constructor connects and opens a stream; from
 * then on the server's requests for data drive the callback, which computes each block on the
 * spot. A step that fails ends the constructor early with m_playing still false.
 */
#include "OwnPlayback.h"

#include "capture/audio/PulseConnection.h"
#include "capture/audio/PulseLock.h"

#include <pulse/stream.h>

#include <cmath>
#include <numbers>
#include <vector>

OwnPlayback::OwnPlayback(double frequency, double level) : m_frequency(frequency), m_level(level)
{
    auto connection = PulseConnection::create(QStringLiteral("Tesrano"));
    if (!connection)
        return;
    m_connection = *connection;
    auto connecting = m_connection->connect();
    connecting.waitForFinished();
    if (!connecting.result())
        return;
    PulseLock lock(m_connection->mainloop());
    const pa_sample_spec spec { PA_SAMPLE_FLOAT32NE, 48000, 1 };
    m_stream = pa_stream_new(m_connection->context(), "Tesrano notice", &spec, nullptr);
    if (!m_stream)
        return;
    // Set before connecting, so that the server's first request for data already finds it.
    pa_stream_set_write_callback(m_stream, &OwnPlayback::writable, this);
    m_playing = pa_stream_connect_playback(m_stream, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr,
                                           nullptr)
        == 0;
}

OwnPlayback::~OwnPlayback()
{
    // Null when the constructor returned early, and then m_connection may be null as well.
    if (!m_stream)
        return;
    PulseLock lock(m_connection->mainloop());
    // Cleared under the lock, so no later request reaches an object that is gone.
    pa_stream_set_write_callback(m_stream, nullptr, nullptr);
    pa_stream_disconnect(m_stream);
    pa_stream_unref(m_stream);
}

void OwnPlayback::writable(pa_stream *stream, std::size_t bytes, void *data)
{
    auto *self = static_cast<OwnPlayback *>(data);
    std::vector<float> samples(bytes / sizeof(float));
    for (float &sample : samples) {
        // The count runs on across calls, so the wave has no jump between blocks; at 2000 Hz one
        // cycle takes 24 samples.
        sample = float(self->m_level
                       * std::sin(2 * std::numbers::pi * self->m_frequency
                                  * double(self->m_written++) / 48000));
    }
    pa_stream_write(stream, samples.data(), samples.size() * sizeof(float), nullptr, 0,
                    PA_SEEK_RELATIVE);
}

#pragma once

#include <memory>

class PulseConnection;
struct pa_stream;

// A tone that this test process plays itself through the sound server, named
// as the app names itself: the playback of "this application".
class OwnPlayback {
public:
    OwnPlayback(double frequency, double level);
    ~OwnPlayback();
    OwnPlayback(const OwnPlayback &) = delete;
    OwnPlayback &operator=(const OwnPlayback &) = delete;

    bool playing() const { return m_playing; }

private:
    static void writable(pa_stream *stream, std::size_t bytes, void *self);

    std::shared_ptr<PulseConnection> m_connection;
    pa_stream *m_stream = nullptr;
    double m_frequency;
    double m_level;
    long long m_written = 0;
    bool m_playing = false;
};

#pragma once

#include <QList>
#include <QtGlobal>

#include <memory>
#include <optional>

class PulseConnection;

// Changes made to the test sound server from outside the code under test, as
// a mixer or another program would make them. Running `pactl`, and
// restarting, keeping away and freezing the server itself are sound_server's
// (SoundServer.h).
namespace ServerControl {

// A connection of its own to the server, as a mixer's; null when the server
// cannot be reached.
std::shared_ptr<PulseConnection> connectAsMixer();

// Ends a record stream (source output) from a client of its own, the way a
// mixer kills a stream; true once the server no longer lists it.
bool killSourceOutput(unsigned index);

// While it lives, ends every record stream the moment the server announces
// it, as a mixer that acts on new recordings would.
class RecordingKiller {
public:
    RecordingKiller();
    ~RecordingKiller();
    RecordingKiller(const RecordingKiller &) = delete;
    RecordingKiller &operator=(const RecordingKiller &) = delete;

    // True once the server tells it of new record streams.
    bool watching() const { return m_watching; }

private:
    std::shared_ptr<PulseConnection> m_connection;
    bool m_watching = false;
};

// The indexes of the record streams that clients hold on the server now; the
// server's own, such as the PulseAudio daemon's remap that makes the fake
// microphone, are left out.
QList<unsigned> sourceOutputs();

// The index of the source a record stream records now; none once the
// server no longer lists it.
std::optional<unsigned> sourceOfRecording(unsigned recording);

// The server's index of the playback stream a process plays.
std::optional<unsigned> playbackOf(qint64 process);

// How many record streams a process holds on the server.
int recordingsOf(qint64 process);

} // namespace ServerControl

#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <array>

// A sound server of a test's own, for tests that change the server's
// devices (plug a headset in, pull it out) and must not disturb other tests
// that share the server of the test services. It is the same kind of server
// (scripts/sound-server: the PulseAudio daemon, or PipeWire with WirePlumber
// and pipewire-pulse) with the same fake speakers, the default sink
// "tesrano_speakers", and fake microphone, the default source
// "tesrano_microphone". While it lives, this process and the programs it starts
// talk to it instead, and sound_server's restarts act on it.
class PrivateSoundServer {
public:
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    bool running() const { return m_running; }

private:
    // The variables that lead clients and the tests' server control to a
    // server, and what they were before.
    static constexpr std::array<const char *, 3> variables { "PULSE_SERVER", "PIPEWIRE_RUNTIME_DIR",
                                                             "TESRANO_SOUND_CONTROL" };
    std::array<QByteArray, 3> m_previous;
    QTemporaryDir m_directory;
    QProcess m_server;
    bool m_running = false;
};

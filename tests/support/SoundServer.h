#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

// The sound server of the test services (scripts/sound-server), restarted,
// kept away or stopped as a crash, a service manager or a frozen system would
// do it, for tests of what the app does when it loses the server. Under
// PipeWire these act on pipewire-pulse, the process the app talks to; PipeWire
// itself, its sinks and the programs playing through it stay.
namespace sound_server {

enum class Kind { pulseAudio, pipeWire };

// The server the test services run (TESRANO_SOUND_SERVER).
Kind kind();
// Its name for test names and messages: "pulseaudio" or "pipewire".
QString name();

// How much of what a stream plays at first a recording that the app makes of
// it once it has seen it start may miss: the PulseAudio daemon attaches a new
// recording within a fragment or two, pipewire-pulse links it some periods
// later, and what plays meanwhile reaches the sink alone.
double recordingAttachSeconds();

// Runs `pactl` with the arguments on the server the tests talk to; true when
// it succeeded, with what it wrote to its standard error as a warning when
// not. Its output goes to `output` when given. Every test that changes or
// reads the server as another program would goes through this.
bool pactl(const QStringList &arguments, QByteArray *output = nullptr);

// Loads a null sink of this name, as a device plugged in; gives the index of
// its module, which unloading it takes, or an empty text when the server
// refused it.
QString loadNullSink(const QString &name);

// True once the server answers with the fake speakers, the fake microphone
// and the sink that feeds it.
bool waitUntilServing(std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Kills the server's process (SIGKILL, as a crash ends it); it is started
// again 0.1 s later, as a service manager does. True once it serves again.
// The PulseAudio daemon comes back with the sinks and defaults of its
// configuration, pipewire-pulse with what PipeWire kept.
bool restart();

// Sets a sink suspended or running again (`pactl suspend-sink`).
bool suspendSink(const QString &sink, bool suspended);

// The fake microphone ("tesrano_microphone") gone while this lives, as a
// device unplugged, its feed with it under PipeWire: the server then names a
// sink's monitor its default source. When this ends the microphone is plugged
// in again and made the default once more.
class UnpluggedMicrophone {
public:
    UnpluggedMicrophone();
    ~UnpluggedMicrophone();
    UnpluggedMicrophone(const UnpluggedMicrophone &) = delete;
    UnpluggedMicrophone &operator=(const UnpluggedMicrophone &) = delete;

    // True when the microphone was there and is now gone.
    bool began() const { return m_began; }
    // Plugs it in again; true once it is the default source.
    bool end();

private:
    // Under the PulseAudio daemon, the arguments of the module that made it.
    QStringList m_module;
    bool m_began = false;
    bool m_ended = false;
};

// The server gone (killed and not started again) while this lives, and back
// when it ends, whatever the test's outcome.
class Outage {
public:
    Outage();
    ~Outage();
    Outage(const Outage &) = delete;
    Outage &operator=(const Outage &) = delete;

    // True when the server was running and is now gone.
    bool began() const { return m_began; }
    // Lets the server start again; true once it serves.
    bool end();

private:
    bool m_began = false;
    bool m_ended = false;
};

// The server stopped (SIGSTOP) while this lives, as a process the system
// froze: its sockets stay open, nothing answers. It continues (SIGCONT) when
// this ends.
class Freeze {
public:
    Freeze();
    ~Freeze();
    Freeze(const Freeze &) = delete;
    Freeze &operator=(const Freeze &) = delete;

    bool began() const { return m_process > 0; }
    void end();

private:
    qint64 m_process = 0;
};

} // namespace sound_server

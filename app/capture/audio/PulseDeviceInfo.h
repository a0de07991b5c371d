#pragma once

#include <QString>

#include <optional>

// What the capture needs to know of a sink or source of the sound server.
struct PulseDeviceInfo {
    QString name;
    // For a sink: the source that records what the sink plays; empty when
    // the sink has none.
    QString monitorSource;
    int sampleRate = 0;
    int channels = 0;
    // The server's index of the device.
    unsigned index = 0;
    // The name people are shown, such as "Built-in Audio Analog Stereo".
    QString description;
    // For a source that records what a sink plays: that sink's index. A
    // source of its own, such as a microphone, has none.
    std::optional<unsigned> monitorOfSink;
};

struct PulseServerInfo {
    QString defaultSink;
    QString defaultSource;
    // PipeWire's PulseAudio server rather than PulseAudio itself.
    bool pipeWire = false;
};

// A playback stream (sink input) as the capture sees it: where it plays and
// which program plays it.
struct PulsePlaybackInfo {
    unsigned index = 0;
    unsigned sink = 0;
    // "application.process.id" and "application.process.binary"; a client
    // may leave out either.
    std::optional<qint64> processID;
    QString binary;
    // Paused by its program: it plays nothing until it is resumed.
    bool corked = false;
};

// A change on the sound server that the capture follows.
struct PulseEvent {
    enum class Kind { server, playbackNew, playbackChanged, playbackRemoved };
    Kind kind = Kind::server;
    unsigned index = 0;
};

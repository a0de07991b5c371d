#pragma once

#include <QString>

// What the capture needs to know of a sink or source of the sound server.
struct PulseDeviceInfo {
    QString name;
    // For a sink: the source that records what the sink plays; empty when
    // the sink has none.
    QString monitorSource;
    int sampleRate = 0;
    int channels = 0;
};

struct PulseServerInfo {
    QString defaultSink;
    QString defaultSource;
};

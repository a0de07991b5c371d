#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>
#include <vector>

// The H.264 video track of an MP4 file held in memory: where each of its
// samples lies, in decoding order, and what its decoder needs to start. Only
// what the guide's short loops use is read: one sample description, chunks
// by offset table, no fragments and no edit lists.
struct Mp4VideoTrack {
    struct Sample {
        qsizetype offset = 0;
        qsizetype size = 0;
    };

    // Absent when `file` holds no H.264 track that lies wholly within it.
    static std::optional<Mp4VideoTrack> read(const QByteArray &file);

    // The decoder's configuration record ("avcC").
    QByteArray configuration;
    QSize frameSize;
    // Seconds from one frame to the next, on average.
    double frameInterval = 0;
    std::vector<Sample> samples;
};

#pragma once

#include "PulseDeviceInfo.h"
#include "capture/ContentFilter.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// Which programs' playback the computer-audio track records, worked out
// from a content filter: a window's owning process, an application's
// process, or, for a display, every process but the excluded ones. This app's
// own process is never recorded, whatever the filter.
struct AudioProcessSelection {
    using ParentOf = std::function<std::optional<qint64>(qint64)>;
    using BinaryOf = std::function<QString(qint64)>;

    // True: every process except `processes`; false: only `processes`.
    bool everyProcessBut = false;
    QSet<qint64> processes;
    // The program names of `processes`, for playback that names its program
    // but not its process.
    QSet<QString> binaries;
    qint64 ownProcess = 0;

    static AudioProcessSelection fromFilter(const ContentFilter &filter, qint64 ownProcess,
                                            const BinaryOf &binaryOf);

    // Whether the playback stream belongs to a selected process: its own
    // process or one of that process's ancestors is selected (browsers play
    // from a child process). This app's own playback never is.
    bool includes(const PulsePlaybackInfo &playback, const ParentOf &parentOf) const;

    // Whether only the playback of some programs is wanted, not all of it.
    bool singlePrograms() const { return !everyProcessBut; }

    bool operator==(const AudioProcessSelection &) const = default;
};

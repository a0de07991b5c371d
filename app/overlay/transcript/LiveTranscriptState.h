#pragma once

#include "overlay/common/OverlayText.h"

#include "SessionPhase.h"
#include "Track.h"
#include "Transcript.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <map>
#include <optional>

// What the live transcript band reads of the model.
struct LiveTranscriptInput {
    // Null while there is no current record.
    const Transcript *transcript = nullptr;
    std::map<Track, double> meters;
    SessionPhase phase = SessionPhase::idle;
    bool automaticHelp = false;
};

struct LiveTranscriptRow {
    QUuid id;
    QString speaker;
    QString text;
    bool final = true; // partial rows are drawn in the secondary colour
    bool operator==(const LiveTranscriptRow &) const = default;
};

struct LiveTranscriptMeter {
    Track track;
    double level = 0; // within [0, 1]
    QString accessibleName;
    bool operator==(const LiveTranscriptMeter &) const = default;
};

struct LiveTranscriptState {
    static constexpr qsizetype shownSegments = 30;

    QString title;
    std::array<LiveTranscriptMeter, 2> meters;
    QString stateWord;
    // The last segments in stored order; empty shows `emptyText`.
    QList<LiveTranscriptRow> rows;
    QString emptyText;
    // Scrolls to the bottom whenever it changes.
    std::optional<qint64> revision;
    bool operator==(const LiveTranscriptState &) const = default;
};

// Touches only the last rows, so its cost does not grow with the transcript.
LiveTranscriptState liveTranscriptState(const LiveTranscriptInput &input, const Translate &t);

// Both bars as they show the model's levels, without the rest of the band:
// levels change several times a second.
std::array<LiveTranscriptMeter, 2> liveTranscriptMeters(const std::map<Track, double> &meters);

// A stored or measured level as the bar shows it: non-finite is 0.
double meterLevel(double value);

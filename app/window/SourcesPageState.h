#pragma once

#include "SessionPhase.h"
#include "TranscriptSegment.h"

#include <QList>
#include <QString>

// What the Sources page enables and shows beyond its bound fields.
struct SourcesPageState {
    // Both source checkboxes, Choose / refresh and the picker.
    bool sourceChoicesEnabled = true;
    bool pickerShown = false;
    bool snapshotEnabled = false;
    bool snapshotShown = false;
    bool microphoneMeterActive = false;
    bool systemMeterActive = false;

    struct Inputs {
        SessionPhase phase = SessionPhase::idle;
        bool microphone = false;
        bool systemAudio = false;
        QStringList sourceIDs;
        QString selectedID;
        bool snapshotHeld = false;
    };
    static SourcesPageState make(const Inputs &inputs);
    bool operator==(const SourcesPageState &) const = default;
};

// The last six segments of a transcript, in transcript order.
QList<TranscriptSegment> recentSegments(const QList<TranscriptSegment> &segments);

#pragma once

#include <QSizeF>

// The sizes of the rehearsal on a stage of `stage` points: the replica panel
// 64 narrower than the stage, the example call 40 narrower, and the call's
// video as high as the width allows at its aspect, but never lower than 100
// unless the stage is too narrow for that. `expansion` runs from 0 (the
// replica without its middle page) to 1 (with it); between the two while the
// page opens or closes.
struct StageGeometry {
    double replicaWidth = 0;
    double callWidth = 0;
    double videoHeight = 0;
    // The replica's height with and without its middle page.
    static constexpr double expandedReplica = 382;
    static constexpr double compactReplica = 112;
};

StageGeometry stageGeometry(QSizeF stage, double expansion);

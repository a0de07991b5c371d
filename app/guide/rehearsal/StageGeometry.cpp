/*
 * Derives the rehearsal's sizes from the stage and the page's expansion.
 */
#include "guide/rehearsal/StageGeometry.h"

#include <algorithm>

StageGeometry stageGeometry(QSizeF stage, double expansion)
{
    const double replica = StageGeometry::compactReplica
        + expansion * (StageGeometry::expandedReplica - StageGeometry::compactReplica);
    StageGeometry geometry;
    geometry.replicaWidth = stage.width() - 64;
    geometry.callWidth = stage.width() - 40;
    // On a stage of 800 by 600, the width allows about 397; the height leaves 363 when compact,
    // but 93 when expanded, raised to 100.
    geometry.videoHeight = std::min((stage.width() - 70) * 0.5 / 0.92,
                                    std::max(100.0, stage.height() - replica - 125));
    return geometry;
}

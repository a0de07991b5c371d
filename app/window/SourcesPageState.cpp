/*
 * Derives the page's flags from a single set of inputs without touching widgets or keeping state,
 * and trims a transcript to its tail.
 */
#include "SourcesPageState.h"

SourcesPageState SourcesPageState::make(const Inputs &inputs)
{
    const bool hearing = acceptsAudio(inputs.phase);
    // A selected source that is no longer listed disables the snapshot.
    return SourcesPageState {
        .sourceChoicesEnabled = !isActive(inputs.phase),
        .pickerShown = !inputs.sourceIDs.isEmpty(),
        .snapshotEnabled = inputs.sourceIDs.contains(inputs.selectedID),
        .snapshotShown = inputs.snapshotHeld,
        .microphoneMeterActive = hearing && inputs.microphone,
        .systemMeterActive = hearing && inputs.systemAudio,
    };
}

QList<TranscriptSegment> recentSegments(const QList<TranscriptSegment> &segments)
{
    constexpr qsizetype shown = 6;
    // Nine segments start at index 3; four would give -2, so the start is clamped to 0.
    return segments.mid(std::max<qsizetype>(0, segments.size() - shown));
}

/*
 * Reduces a content filter to a set of process IDs and a flag telling whether that set is what to
 * record or what to leave out, then tests playback streams against it. Program names are looked up
 * once, while the selection is made, and serve streams that give no process. For the others the
 * test climbs from the stream's process through its parents until it meets a member of the set.
 */
#include "AudioProcessSelection.h"

namespace {

template<typename... Handlers> struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

// A parent chain longer than this is taken as a loop of stale readings.
constexpr int deepestAncestry = 64;

} // namespace

AudioProcessSelection AudioProcessSelection::fromFilter(const ContentFilter &filter,
                                                        qint64 ownProcess, const BinaryOf &binaryOf)
{
    AudioProcessSelection selection;
    selection.ownProcess = ownProcess;
    std::visit(Overloaded {
                   [&](const ContentFilter::Window &each) {
                       if (each.window.owningApplication)
                           selection.processes.insert(each.window.owningApplication->processID);
                   },
                   [&](const ContentFilter::DisplayWithout &each) {
                       selection.everyProcessBut = true;
                       for (const ShareableApplication &application : each.excluded)
                           selection.processes.insert(application.processID);
                   },
                   [&](const ContentFilter::ApplicationOnly &each) {
                       selection.processes.insert(each.application.processID);
                   },
               },
               filter.content);
    // This app is left out by its own process alone: the programs it starts
    // are other programs.
    selection.processes.remove(0);
    // Left in an exclusion, this process would take its child programs out too, since includes()
    // also matches ancestors.
    selection.processes.remove(ownProcess);
    for (const qint64 process : std::as_const(selection.processes)) {
        const QString binary = binaryOf(process);
        if (!binary.isEmpty())
            selection.binaries.insert(binary);
    }
    return selection;
}

bool AudioProcessSelection::includes(const PulsePlaybackInfo &playback,
                                     const ParentOf &parentOf) const
{
    if (!playback.processID) {
        if (playback.binary.isEmpty())
            return everyProcessBut;
        // A listed name is recorded when only the set is wanted (true != false) and left out when
        // the set is excluded (true != true).
        return binaries.contains(playback.binary) != everyProcessBut;
    }
    // Needed because the set never holds this process: an exclusion would otherwise let it
    // through.
    if (*playback.processID == ownProcess)
        return false;
    std::optional<qint64> process = playback.processID;
    // With 40 selected and playback from 42, child of 41, child of 40, the third pass matches. An
    // unknown parent or 64 passes without a match count as not in the set.
    for (int depth = 0; process && depth < deepestAncestry; ++depth) {
        if (processes.contains(*process))
            return !everyProcessBut;
        process = parentOf(*process);
    }
    return everyProcessBut;
}

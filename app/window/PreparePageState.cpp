/*
 * Derives the Prepare page's state from its arguments alone; a source name is dropped while system
 * audio is off.
 */
#include "PreparePageState.h"

PreparePageState PreparePageState::make(SessionPhase phase, bool systemAudio,
                                        std::optional<QString> selectedSource)
{
    return PreparePageState {
        .sessionChoicesEnabled = !isActive(phase),
        .sourceButtonShown = systemAudio,
        .sourceButtonName = systemAudio ? std::move(selectedSource) : std::nullopt,
    };
}

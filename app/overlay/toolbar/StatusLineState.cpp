/*
 * Chooses the status line's message and the dot's colour from the session's phase, its sources and
 * any message the model already has. The two are decided apart: the phase alone sets the dot,
 * while the message comes from an ordered list of rules.
 */
#include "overlay/toolbar/StatusLineState.h"

namespace {

// Both sources are tested before either one, or a session with two would name only the first. An
// empty set falls through to the bare "Listening".
QString listeningTo(const TrackSet &sources, const Translate &t)
{
    const bool you = sources.contains(Track::microphone);
    const bool computer = sources.contains(Track::system);
    if (you && computer)
        return t(QStringLiteral("Listening to you and computer audio"),
                 QStringLiteral("أستمع إليك ولصوت الكمبيوتر"));
    if (you)
        return t(QStringLiteral("Listening to you"), QStringLiteral("أستمع إليك"));
    if (computer)
        return t(QStringLiteral("Listening to computer audio"),
                 QStringLiteral("أستمع لصوت الكمبيوتر"));
    return t(QStringLiteral("Listening"), QStringLiteral("أستمع"));
}

} // namespace

StatusLineState StatusLineState::from(const StatusLineInputs &inputs, const Translate &t)
{
    StatusLineState state;
    // Independent of the message: the dot can be accented while a `listeningMessage` or
    // "Connecting…" is showing.
    state.accentDot = acceptsAudio(inputs.phase);
    // The first rule that holds gives the message.
    if (!inputs.listeningMessage.isEmpty())
        state.message = inputs.listeningMessage;
    else if (inputs.preparingListening || inputs.phase == SessionPhase::starting)
        state.message = t(QStringLiteral("Connecting…"), QStringLiteral("جارٍ الاتصال…"));
    else if (inputs.phase == SessionPhase::paused)
        state.message = t(QStringLiteral("Paused"), QStringLiteral("متوقف مؤقتًا"));
    else if (acceptsAudio(inputs.phase))
        state.message = listeningTo(inputs.sources, t);
    else
        state.message = t(QStringLiteral("Finishing…"), QStringLiteral("جارٍ الإنهاء…"));
    return state;
}

/*
 * Derives the status line's dot and message from the session's inputs, keeping nothing between
 * calls. The dot depends on the phase alone, while the message follows an order of precedence.
 */
#include "StatusLineState.h"

StatusLineState StatusLineState::from(const StatusLineInputs &inputs, const Translate &t)
{
    StatusLineState state;
    // Independent of the message: a phase that accepts audio keeps its accent dot even while a
    // listening message replaces the usual text.
    state.accentDot = acceptsAudio(inputs.phase);
    // The first rule that holds gives the message.
    if (!inputs.listeningMessage.isEmpty())
        state.message = inputs.listeningMessage;
    else if (inputs.preparingListening || inputs.phase == SessionPhase::starting)
        state.message = t(QStringLiteral("Connecting…"), QStringLiteral("جارٍ الاتصال…"));
    else if (inputs.phase == SessionPhase::paused)
        state.message = t(QStringLiteral("Paused"), QStringLiteral("متوقف مؤقتًا"));
    else if (acceptsAudio(inputs.phase))
        state.message = t(QStringLiteral("Listening to you and computer audio"),
                          QStringLiteral("أستمع إليك ولصوت الكمبيوتر"));
    else
        state.message = t(QStringLiteral("Finishing…"), QStringLiteral("جارٍ الإنهاء…"));
    return state;
}

/*
 * Derives all the row shows from its inputs and keeps nothing between calls, so a caller can
 * compare two results to see whether anything changed.
 */
#include "overlay/answer/ComposerState.h"

ComposerState ComposerState::from(const ComposerInputs &inputs, const Translate &t)
{
    ComposerState state;
    state.fieldLabel = t(QStringLiteral("Question"), QStringLiteral("السؤال"));
    state.placeholder
        = t(QStringLiteral("Ask about your interview…"), QStringLiteral("اسأل عن مقابلتك…"));
    state.placeholderVisible = inputs.prompt.isEmpty();
    state.cancels = inputs.busy;
    if (inputs.busy) {
        state.buttonIcon = QStringLiteral("stop.fill");
        state.buttonLabel = t(QStringLiteral("Cancel answer"), QStringLiteral("إلغاء الإجابة"));
    } else {
        state.buttonIcon = QStringLiteral("arrow.turn.down.left");
        state.buttonLabel = t(QStringLiteral("Ask"), QStringLiteral("اسأل"));
    }
    // Tests that an error is present, not that it has text: an empty error string still sets the
    // line.
    if (inputs.error && !inputs.expanded)
        state.errorLine = inputs.error;
    return state;
}

/*
 * Works out what the composer shows from the guide's fields and the step number alone. It keeps
 * nothing between calls, so a caller asks again after either changes and hands the result to
 * DemoComposer::sync.
 */
#include "guide/rehearsal/DemoComposerState.h"

#include "guide/GuideRules.h"

DemoComposerState demoComposerState(const GuideFields &fields, int step, const Translate &t)
{
    DemoComposerState state;
    state.placeholder = fields.answered
        ? t(QStringLiteral("Ask a follow-up…"), QStringLiteral("اسأل سؤال متابعة…"))
        : t(QStringLiteral("Ask anything…"), QStringLiteral("اسأل أي شيء…"));
    state.fieldLabel = t(QStringLiteral("Demo question"), QStringLiteral("سؤال توضيحي"));
    state.fieldEnabled = step == 2 || step == 3;
    state.answer.symbol = QStringLiteral("return");
    state.answer.label = t(QStringLiteral("Try an answer"), QStringLiteral("جرّب إجابة"));
    // The highlight goes once a question is answered, but the control stays enabled throughout
    // step 2, so the user can ask again.
    state.answer.highlighted = step == 2 && !fields.answered;
    state.answer.enabled = step == 2;
    state.arrow = GuideRules::expanded(fields, step);
    state.dragSurface = step == 4;
    state.dragLabel
        = t(QStringLiteral("Drag to move the assistant"), QStringLiteral("اسحب لتحريك المساعد"));
    state.outlined = (step == 3 && !fields.focused) || (step == 4 && !fields.moved);
    return state;
}

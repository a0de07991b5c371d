/*
 * Turns the answer area's inputs into the finished texts and flags it shows, and decides by plain
 * arithmetic whether the conversation's end is in view; neither function keeps anything between
 * calls.
 */
#include "overlay/answer/AnswerAreaState.h"

namespace {

// How far the content may reach below the visible end while the area still
// counts as showing its end.
constexpr int bottomTolerance = 40;

} // namespace

AnswerAreaState AnswerAreaState::from(const AnswerAreaInputs &inputs, const Translate &t)
{
    AnswerAreaState state;
    state.title = t(QStringLiteral("SUGGESTED ANSWER"), QStringLiteral("إجابة مقترحة"));
    if (inputs.tutorialDemo || inputs.currentIsExample)
        state.exampleTag = t(QStringLiteral("EXAMPLE"), QStringLiteral("مثال"));
    state.progress = inputs.busy || inputs.automaticAnswerStreaming;
    state.copyEnabled = !inputs.answer.isEmpty();
    state.copyTooltip = t(QStringLiteral("Copy answer"), QStringLiteral("نسخ الإجابة"));
    state.copyText = inputs.answer;
    state.earlierTurns.reserve(inputs.conversation.size());
    for (const OverlayTurn &turn : inputs.conversation)
        state.earlierTurns.append({ turn.id(), turn.question(), turn.answer() });
    state.current = { inputs.answerTurnID, inputs.answerQuestion, inputs.answer };
    // Tests the same emptiness as copyEnabled, so a placeholder is set exactly when copying is
    // off.
    if (inputs.answer.isEmpty())
        state.placeholder
            = t(QStringLiteral("Preparing your answer…"), QStringLiteral("جارٍ تحضير إجابتك…"));
    state.questionPrefix = t(QStringLiteral("Your question: "), QStringLiteral("سؤالك: "));
    state.error = inputs.error;
    state.latestTitle = t(QStringLiteral("Latest"), QStringLiteral("الأحدث"));
    state.latestTooltip
        = t(QStringLiteral("Jump to the latest answer"), QStringLiteral("الانتقال إلى أحدث إجابة"));
    return state;
}

bool answerAtBottom(int scrollOffset, int visibleHeight, int contentEnd)
{
    // With an offset of 500 and a height of 180 the visible end is 680: a content end of 720 still
    // counts as the bottom, 721 does not. Content no taller than the view passes at offset 0.
    return scrollOffset + visibleHeight >= contentEnd - bottomTolerance;
}

/*
 * Opens a new overlay answer, first moving the shown one into the history.
 */
#include "AppModel.h"

#include "AnswerContext.h"

void AppModel::beginOverlayAnswer(std::optional<QString> question)
{
    if (question) {
        const QString key = AnswerContext::questionKey(*question);
        // Repeating the shown question only clears its answer; the turn ID and history stay as
        // they are.
        if (!key.isEmpty() && key == AnswerContext::questionKey(m_answerQuestion)) {
            setAnswer(QString());
            return;
        }
    }
    if (!m_answer.isEmpty()) {
        QList<OverlayTurn> conversation = m_overlayConversation;
        conversation.append(OverlayTurn(m_answerQuestion, m_answer));
        setOverlayConversation(std::move(conversation));
    }
    setAnswerQuestion(m_prompt);
    setAnswer(QString());
    setAnswerTurnID(QUuid::createUuid());
}

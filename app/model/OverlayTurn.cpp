/*
 * Gives each turn a random id, so equal texts still compare unequal.
 */
#include "OverlayTurn.h"

OverlayTurn::OverlayTurn(QString question, QString answer)
    : m_id(QUuid::createUuid()), m_question(std::move(question)), m_answer(std::move(answer))
{
}

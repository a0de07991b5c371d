#pragma once

#include <QString>
#include <QUuid>

// One earlier question and answer of the panel's conversation. Its fields
// never change after construction.
class OverlayTurn {
public:
    // A new turn with a new random identity.
    OverlayTurn(QString question, QString answer);

    QUuid id() const { return m_id; }
    QString question() const { return m_question; }
    QString answer() const { return m_answer; }

    bool operator==(const OverlayTurn &) const = default;

private:
    QUuid m_id;
    QString m_question;
    QString m_answer;
};

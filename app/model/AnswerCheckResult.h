#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// What an automatic answer check returns, as a preview while it streams and
// as its result: the backend's verdict ("suggest" offers an answer), the
// question it understood, the answer and the transcript pieces it rests on.
struct AnswerCheckResult {
    QString decision;
    QString question;
    QString answer;
    QList<QUuid> sourceIDs;
};

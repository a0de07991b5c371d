#pragma once

#include "JsonError.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <expected>

// The result of an automatic check: the backend's verdict ("suggest" offers
// an answer), the question as it understood it, the answer and the transcript
// pieces it rests on. Every key is required; unknown keys are ignored.
struct AutomaticAnswer {
    QString decision;
    QString question;
    QString answer;
    QList<QUuid> sourceIDs;

    [[nodiscard]] static std::expected<AutomaticAnswer, JsonError>
    fromJson(const QJsonObject &object);

    bool operator==(const AutomaticAnswer &) const = default;
};

#pragma once

#include "JsonError.h"

#include <QJsonObject>
#include <QString>

#include <expected>

// What the user prepares before an interview; sent with every answer request.
struct CandidateProfile {
    QString role;
    QString jobDescription;
    QString experience;

    QJsonObject toJson() const;
    [[nodiscard]] static std::expected<CandidateProfile, JsonError>
    fromJson(const QJsonObject &object);
};

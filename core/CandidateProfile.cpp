/*
 * Stores the profile's three texts as JSON and restores them under the same keys.
 */
#include "CandidateProfile.h"

#include "JsonObjectReader.h"

QJsonObject CandidateProfile::toJson() const
{
    return {
        { QStringLiteral("role"), role },
        { QStringLiteral("jobDescription"), jobDescription },
        { QStringLiteral("experience"), experience },
    };
}

std::expected<CandidateProfile, JsonError> CandidateProfile::fromJson(const QJsonObject &object)
{
    JsonObjectReader in(object);
    CandidateProfile profile {
        .role = in.string(QStringLiteral("role")),
        .jobDescription = in.string(QStringLiteral("jobDescription")),
        .experience = in.string(QStringLiteral("experience")),
    };
    // The reader sees all three fields before `finish` returns either the profile or an error, so
    // callers never receive a partly read profile.
    return in.finish(std::move(profile));
}

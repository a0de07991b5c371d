/*
 * Maps the capture exclusion states to text and back, with the reverse lookup built on toString so
 * both directions share one spelling.
 */
#include "AssistantPresentation.h"

QString toString(AssistantPresentation::Exclusion exclusion)
{
    switch (exclusion) {
    case AssistantPresentation::Exclusion::off:
        return QStringLiteral("off");
    case AssistantPresentation::Exclusion::requestedUnverified:
        return QStringLiteral("requestedUnverified");
    }
    Q_UNREACHABLE();
}

std::optional<AssistantPresentation::Exclusion> exclusionFromString(const QString &text)
{
    // The match is exact and case-sensitive; any other text gives nullopt.
    for (auto exclusion : allExclusions) {
        if (toString(exclusion) == text)
            return exclusion;
    }
    return std::nullopt;
}

/*
 * Maps each domain error to a fixed, untranslated string spelled like its enumerator.
 */
#include "DomainError.h"

QString toString(DomainError error)
{
    switch (error) {
    case DomainError::invalidTransition:
        return QStringLiteral("invalidTransition");
    case DomainError::noSources:
        return QStringLiteral("noSources");
    case DomainError::noConsent:
        return QStringLiteral("noConsent");
    case DomainError::invalidFrame:
        return QStringLiteral("invalidFrame");
    case DomainError::stale:
        return QStringLiteral("stale");
    case DomainError::invalidReference:
        return QStringLiteral("invalidReference");
    case DomainError::emptyTranscript:
        return QStringLiteral("emptyTranscript");
    }
    // Every enumerator returns above, so a new one needs its own case; reaching this point is
    // undefined behaviour.
    Q_UNREACHABLE();
}

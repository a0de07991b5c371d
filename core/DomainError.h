#pragma once

#include <QString>

// Errors of the domain core. They carry no message: callers decide what, if
// anything, the user sees.
enum class DomainError {
    invalidTransition,
    noSources,
    noConsent,
    invalidFrame,
    stale,
    invalidReference,
    emptyTranscript,
};

QString toString(DomainError error);

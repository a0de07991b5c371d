/*
 * Sets a window's sharing type from the exclusion request, and turns both enums into stored text
 * and back. Parsing walks the array of all values and compares with toString, so the spelling
 * lives in one place.
 */
#include "WindowCaptureExclusion.h"

CaptureExclusionOutcome WindowCaptureExclusion::apply(bool exclude, CaptureExcludableWindow &window)
{
    window.setSharingType(exclude ? WindowSharingType::none : WindowSharingType::readOnly);
    return exclude ? CaptureExclusionOutcome::ownCaptureOnly
                   : CaptureExclusionOutcome::notRequested;
}

QString toString(WindowSharingType type)
{
    switch (type) {
    case WindowSharingType::none:
        return QStringLiteral("none");
    case WindowSharingType::readOnly:
        return QStringLiteral("readOnly");
    case WindowSharingType::readWrite:
        return QStringLiteral("readWrite");
    }
    // The switch has no default, so compilers can warn about an unhandled value. Getting here is
    // undefined behaviour; check an integer before casting it to the enum.
    Q_UNREACHABLE();
}

std::optional<WindowSharingType> windowSharingTypeFromString(const QString &text)
{
    // The match is exact: "readOnly" is found, "readonly" gives nullopt. A value absent from the
    // array is never found.
    for (WindowSharingType type : allWindowSharingTypes) {
        if (toString(type) == text)
            return type;
    }
    return std::nullopt;
}

QString toString(CaptureExclusionOutcome outcome)
{
    switch (outcome) {
    case CaptureExclusionOutcome::notRequested:
        return QStringLiteral("notRequested");
    case CaptureExclusionOutcome::ownCaptureOnly:
        return QStringLiteral("ownCaptureOnly");
    }
    Q_UNREACHABLE();
}

std::optional<CaptureExclusionOutcome> captureExclusionOutcomeFromString(const QString &text)
{
    for (CaptureExclusionOutcome outcome : allCaptureExclusionOutcomes) {
        if (toString(outcome) == text)
            return outcome;
    }
    return std::nullopt;
}

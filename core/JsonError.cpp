/*
 * Formats a JSON reading error and extends its path outwards, one enclosing key at a time.
 */
#include "JsonError.h"

QString JsonError::message() const
{
    if (path.isEmpty())
        return problem;
    // Both values are filled in together, so a "%2" within the path is not replaced.
    return QStringLiteral("%1: %2").arg(path, problem);
}

JsonError JsonError::inside(const QString &key) const
{
    // "endMS" inside "segments[3]" becomes "segments[3].endMS".
    return { path.isEmpty() ? key : key + QLatin1Char('.') + path, problem };
}

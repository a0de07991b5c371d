/*
 * Keeps one failure as a single settings value, so domain, code and time are replaced together and
 * never mix two reports.
 */
#include "SourceFailureRecord.h"

#include <QLocale>
#include <QSettings>

namespace SourceFailureRecord {

void write(const AudioSourceFailure &failure, double secondsSince1970)
{
    QSettings().setValue(
        QLatin1String(key),
        QVariantMap {
            { QStringLiteral("domain"), failure.domain },
            { QStringLiteral("code"), QString::number(failure.code) },
            { QStringLiteral("time"),
              QString::number(secondsSince1970, 'f', QLocale::FloatingPointShortest) },
        });
}

// Gives an empty map when no failure was stored.
QVariantMap read()
{
    return QSettings().value(QLatin1String(key)).toMap();
}

} // namespace SourceFailureRecord

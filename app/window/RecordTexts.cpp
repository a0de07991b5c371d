#include "RecordTexts.h"

#include "UuidText.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace RecordTexts {

QString duration(double seconds)
{
    const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    return QStringLiteral("· %1s").arg(static_cast<qint64>(whole));
}

QString date(const QDateTime &startedAt, const QString &locale)
{
    return QLocale(locale).toString(startedAt.toLocalTime().date(), QLocale::ShortFormat);
}

QString shortID(const QUuid &id)
{
    return uuidText(id).left(8);
}

QString sources(const QList<QUuid> &ids)
{
    QStringList pieces;
    for (const QUuid &id : ids)
        pieces.append(QStringLiteral("↳ ") + shortID(id));
    return pieces.join(QStringLiteral(" · "));
}

QString caption(const QString &speaker, const TranscriptSegment &segment)
{
    return speaker + QStringLiteral(" · ") + QString::number(segment.startMS / 1000)
        + QStringLiteral("s · ") + shortID(segment.id);
}

bool notesStale(const SessionRecord &record)
{
    return record.notes && record.notes->transcriptRevision != record.transcript.revision();
}

bool notesRequestable(const SessionRecord &record)
{
    return !record.isExample && !record.transcript.finals().isEmpty();
}

} // namespace RecordTexts

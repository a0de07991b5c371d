/*
 * Turns values of a record into the short strings shown on cards and transcript rows, and answers
 * two yes/no questions about its notes. The functions keep no state between calls. Source lists
 * and row captions both take their ids from the same shortening function, so a source can be
 * matched by eye with its transcript row.
 */
#include "RecordTexts.h"

#include "UuidText.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace RecordTexts {

QString duration(double seconds)
{
    // NaN and infinity become 0, because converting them to an integer is undefined. 125.9 is cut,
    // not rounded, and reads "· 125s".
    const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0;
    return QStringLiteral("· %1s").arg(static_cast<qint64>(whole));
}

QString date(const QDateTime &startedAt, const QString &locale)
{
    const QLocale style(locale);
    QString text = style.toString(startedAt.toLocalTime().date(), QLocale::ShortFormat);
    // The duration beside it reads "125s" in every language: the date takes
    // the same digits, so a line never mixes two forms of numbers.
    const QString zero = style.zeroDigit();
    // Only a zero held in one UTF-16 unit is handled, since the ten digits then follow it
    // directly. With the zero U+0660, U+0665 lies 5 above it and becomes "5"; separators fall
    // outside the range and stay.
    if (zero.size() == 1 && zero != QStringLiteral("0"))
        for (QChar &c : text)
            if (c.unicode() >= zero.front().unicode() && c.unicode() < zero.front().unicode() + 10)
                c = QChar(u'0' + (c.unicode() - zero.front().unicode()));
    return text;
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
    // Integer division drops the milliseconds: a start of 61999 reads "61s".
    return speaker + QStringLiteral(" · ") + QString::number(segment.startMS / 1000)
        + QStringLiteral("s · ") + shortID(segment.id);
}

bool notesStale(const SessionRecord &record)
{
    // A record without notes is not stale; otherwise any difference in revision counts, whether
    // higher or lower.
    return record.notes && record.notes->transcriptRevision != record.transcript.revision();
}

bool notesRequestable(const SessionRecord &record)
{
    return !record.isExample && !record.transcript.finals().isEmpty();
}

} // namespace RecordTexts

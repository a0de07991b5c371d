#pragma once

#include "SessionRecord.h"
#include "TranscriptSegment.h"

#include <QList>
#include <QString>
#include <QUuid>

// The texts the library's cards and the record detail build from a record,
// apart from those the interface language decides.
namespace RecordTexts {

// "· " and the whole seconds of `duration`, the fraction dropped, and "s".
QString duration(double seconds);
// The start date only, in the locale's short date style, with the digits 0-9.
QString date(const QDateTime &startedAt, const QString &locale);
// The first group of the id's upper-case text.
QString shortID(const QUuid &id);
// "↳ " and the short id of each source, joined by " · ".
QString sources(const QList<QUuid> &ids);
// The speaker, the start second and the short id of a transcript row.
QString caption(const QString &speaker, const TranscriptSegment &segment);
// The notes no longer match the transcript they were written from.
bool notesStale(const SessionRecord &record);
// Notes can be asked for: a record of the user's with final text.
bool notesRequestable(const SessionRecord &record);

} // namespace RecordTexts

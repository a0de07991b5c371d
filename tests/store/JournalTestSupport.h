#pragma once

// Shared by the journal tests: a running record that takes final segments as
// the session would, and the journal's file layout, written from the layout
// rather than taken from the store's code.

#include "StoreTestSupport.h"

#include <QtEndian>

inline QString journalPath(const QString &folder, const QUuid &id)
{
    return folder + u'/' + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".journal");
}

inline QString sessionPath(const QString &folder, const QUuid &id)
{
    return folder + u'/' + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".session");
}

// The same index gives the same segment, id included.
inline TranscriptSegment finalSegment(int index)
{
    static const QUuid space = QUuid::fromString(u"6f1c1d2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f");
    TranscriptSegment segment;
    segment.id = QUuid::createUuidV5(space, QString::number(index));
    segment.track = index % 2 == 0 ? Track::microphone : Track::system;
    segment.startMS = qint64(index) * 1000;
    segment.endMS = segment.startMS + 900;
    segment.revision = 2;
    segment.text = QStringLiteral("Final words number %1.").arg(index);
    segment.sequenceStart = quint64(index) * 10;
    segment.sequenceEnd = segment.sequenceStart + 9;
    return segment;
}

// Each entry of a journal as stored: a 4-byte big-endian length, then the
// sealed bytes. Whatever follows the last whole entry is left out.
inline QList<QByteArray> journalEntries(const QByteArray &bytes)
{
    QList<QByteArray> entries;
    qsizetype offset = 0;
    while (bytes.size() - offset >= 4) {
        const qsizetype length = qFromBigEndian<quint32>(bytes.constData() + offset);
        if (bytes.size() - offset - 4 < length)
            break;
        entries.append(bytes.mid(offset + 4, length));
        offset += 4 + length;
    }
    return entries;
}

inline QByteArray journalBytes(const QList<QByteArray> &entries)
{
    QByteArray bytes;
    for (const QByteArray &entry : entries) {
        QByteArray length(4, Qt::Uninitialized);
        qToBigEndian(quint32(entry.size()), length.data());
        bytes += length + entry;
    }
    return bytes;
}

inline QList<QUuid> segmentIds(const SessionRecord &record)
{
    QList<QUuid> ids;
    for (const TranscriptSegment &segment : record.transcript.segments())
        ids.append(segment.id);
    return ids;
}

#include "store/SessionJournal.h"

#include "store/JournalFile.h"
#include "store/SealedBox.h"
#include "store/StoreFolder.h"

#include "UuidText.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString journalSuffix = QStringLiteral(".journal");
const QString recordKey = QStringLiteral("record");
const QString segmentKey = QStringLiteral("segment");
const QString durationKey = QStringLiteral("duration");

StoreError jsonFailure(const QString &problem)
{
    return { StoreErrorKind::json,
             QStringLiteral("The journal entry could not be written: ") + problem };
}

std::expected<QJsonObject, StoreError> headerEntry(const SessionRecord &record)
{
    SessionRecord header = record;
    header.transcript = Transcript();
    const auto object = header.toJson();
    if (!object)
        return std::unexpected(jsonFailure(object.error().message()));
    return QJsonObject { { recordKey, *object } };
}

QJsonObject segmentEntry(const JournalSegment &entry)
{
    return QJsonObject { { segmentKey, entry.segment.toJson() }, { durationKey, entry.duration } };
}

std::optional<QJsonObject> objectOf(const QByteArray &plaintext)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(plaintext, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<SessionRecord> headerFrom(const QJsonObject &entry)
{
    const QJsonValue value = entry.value(recordKey);
    if (!value.isObject())
        return std::nullopt;
    auto record = SessionRecord::fromJson(value.toObject());
    if (!record)
        return std::nullopt;
    return std::move(*record);
}

std::optional<JournalSegment> segmentFrom(const QJsonObject &entry)
{
    const QJsonValue segment = entry.value(segmentKey);
    const QJsonValue duration = entry.value(durationKey);
    if (!segment.isObject() || !duration.isDouble() || !std::isfinite(duration.toDouble()))
        return std::nullopt;
    auto parsed = TranscriptSegment::fromJson(segment.toObject());
    if (!parsed)
        return std::nullopt;
    return JournalSegment { std::move(*parsed), duration.toDouble() };
}

// Whether the record holds each segment at least at the journal's revision.
bool holdsAll(const SessionRecord &record, const QList<JournalSegment> &segments,
              QList<JournalSegment> &missing)
{
    QHash<QUuid, qint64> wanted;
    for (const JournalSegment &entry : segments) {
        qint64 &revision = wanted[entry.segment.id];
        revision = std::max(revision, entry.segment.revision);
    }
    QHash<QUuid, qint64> held;
    for (const TranscriptSegment &segment : record.transcript.segments()) {
        if (wanted.contains(segment.id))
            held.insert(segment.id, segment.revision);
    }
    for (const JournalSegment &entry : segments) {
        const auto found = held.constFind(entry.segment.id);
        if (found == held.cend() || *found < entry.segment.revision)
            missing.append(entry);
    }
    return missing.isEmpty();
}

} // namespace

void JournalContents::replayInto(SessionRecord &record) const
{
    for (const JournalSegment &entry : segments) {
        // A segment the record already holds at this revision or later is
        // refused as stale, which is what makes replay safe to repeat.
        (void)record.transcript.merge(entry.segment);
        record.duration = std::max(record.duration, entry.duration);
    }
}

QString SessionJournal::fileName(const QUuid &id)
{
    return uuidText(id) + journalSuffix;
}

bool SessionJournal::isFileName(const QString &name)
{
    return name.endsWith(journalSuffix, Qt::CaseSensitive);
}

std::optional<QUuid> SessionJournal::recordOf(const QString &name)
{
    if (!isFileName(name))
        return std::nullopt;
    const auto id = uuidFromText(name.chopped(journalSuffix.size()));
    if (!id || fileName(*id) != name)
        return std::nullopt;
    return id;
}

SessionJournal::SessionJournal(QString owner, QString directory, ContentKey key)
    : m_owner(std::move(owner)), m_directory(std::move(directory)), m_key(std::move(key))
{
}

std::expected<void, StoreError> SessionJournal::append(const SessionRecord &record,
                                                       const TranscriptSegment &segment)
{
    const auto found = tailOf(record.id, record);
    if (!found)
        return std::unexpected(found.error());
    Tail *const tail = *found;
    const QString name = fileName(record.id);
    const JournalSegment entry { segment, record.duration };

    QByteArray framed;
    qint64 number = tail->entries;
    if (number == 0) {
        const auto header = headerEntry(record);
        if (!header)
            return std::unexpected(header.error());
        const auto sealed = sealEntry(*header, number++, name);
        if (!sealed)
            return std::unexpected(sealed.error());
        framed += JournalFile::frame(*sealed);
    }
    const auto sealed = sealEntry(segmentEntry(entry), number++, name);
    if (!sealed)
        return std::unexpected(sealed.error());
    framed += JournalFile::frame(*sealed);

    const auto appended = JournalFile::append(pathOf(record.id), tail->size, framed);
    if (!appended) {
        // The failed append was cut off again; should that have failed too,
        // the next append reads the file anew and mends it first.
        m_tails.remove(record.id);
        return std::unexpected(appended.error());
    }
    tail->size += framed.size();
    tail->entries = number;
    tail->segments.append(entry);
    return {};
}

std::expected<JournalContents, StoreError> SessionJournal::read(const QUuid &id) const
{
    auto reading = readFile(id);
    if (!reading)
        return std::unexpected(reading.error());
    return std::move(reading->contents);
}

std::expected<SessionJournal::Reading, StoreError> SessionJournal::readFile(const QUuid &id) const
{
    const QString name = fileName(id);
    const auto file = JournalFile::read(pathOf(id));
    if (!file)
        return std::unexpected(file.error());
    Reading reading { {}, file->wholeSize, file->entries.size() };
    JournalContents &contents = reading.contents;
    contents.skipped = file->torn ? 1 : 0;
    for (qsizetype number = 0; number < file->entries.size(); ++number) {
        const QByteArray associated
            = (m_owner + u':' + name + u':' + QString::number(number)).toUtf8();
        const auto plaintext = SealedBox::open(m_key, file->entries.at(number), associated);
        const auto entry = plaintext ? objectOf(*plaintext) : std::nullopt;
        if (number == 0) {
            contents.header = entry ? headerFrom(*entry) : std::nullopt;
            if (!contents.header)
                ++contents.skipped;
            continue;
        }
        auto segment = entry ? segmentFrom(*entry) : std::nullopt;
        if (!segment) {
            ++contents.skipped;
            continue;
        }
        contents.segments.append(std::move(*segment));
    }
    return reading;
}

std::expected<void, StoreError> SessionJournal::compact(const SessionRecord &saved)
{
    auto known = m_tails.constFind(saved.id);
    QList<JournalSegment> segments;
    if (known != m_tails.cend()) {
        segments = known->segments;
    } else {
        if (!QFileInfo::exists(pathOf(saved.id)))
            return {};
        const auto contents = read(saved.id);
        if (!contents)
            return std::unexpected(contents.error());
        segments = contents->segments;
    }
    QList<JournalSegment> missing;
    if (holdsAll(saved, segments, missing))
        return remove(saved.id);
    auto tail = rewrite(saved, missing);
    if (!tail)
        return std::unexpected(tail.error());
    m_tails.insert(saved.id, std::move(*tail));
    return {};
}

std::expected<void, StoreError> SessionJournal::remove(const QUuid &id)
{
    m_tails.remove(id);
    return StoreFolder::removeFileIfPresent(pathOf(id));
}

std::expected<QByteArray, StoreError>
SessionJournal::sealEntry(const QJsonObject &entry, qint64 number, const QString &name) const
{
    const QByteArray plaintext = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    const QByteArray associated = (m_owner + u':' + name + u':' + QString::number(number)).toUtf8();
    return SealedBox::seal(m_key, plaintext, associated);
}

// Appends continue a journal of this run where it ended. A journal found on
// disk is read first; if any of it cannot be used (a crash cut its last entry
// off, or it was altered), it is written again with what can be used, so new
// entries never land behind damage.
std::expected<SessionJournal::Tail *, StoreError>
SessionJournal::tailOf(const QUuid &id, const SessionRecord &record)
{
    if (const auto known = m_tails.find(id); known != m_tails.end())
        return &*known;
    Tail tail;
    if (QFileInfo::exists(pathOf(id))) {
        const auto reading = readFile(id);
        if (!reading)
            return std::unexpected(reading.error());
        const JournalContents &contents = reading->contents;
        if (contents.skipped == 0) {
            tail = Tail { reading->wholeSize, reading->entries, contents.segments };
        } else {
            auto rewritten = rewrite(contents.header.value_or(record), contents.segments);
            if (!rewritten)
                return std::unexpected(rewritten.error());
            tail = std::move(*rewritten);
        }
    }
    return &*m_tails.insert(id, std::move(tail));
}

std::expected<SessionJournal::Tail, StoreError>
SessionJournal::rewrite(const SessionRecord &header, const QList<JournalSegment> &segments)
{
    const QString name = fileName(header.id);
    const auto headerObject = headerEntry(header);
    if (!headerObject)
        return std::unexpected(headerObject.error());
    const auto sealedHeader = sealEntry(*headerObject, 0, name);
    if (!sealedHeader)
        return std::unexpected(sealedHeader.error());
    QByteArray bytes = JournalFile::frame(*sealedHeader);
    qint64 number = 1;
    for (const JournalSegment &entry : segments) {
        const auto sealed = sealEntry(segmentEntry(entry), number++, name);
        if (!sealed)
            return std::unexpected(sealed.error());
        bytes += JournalFile::frame(*sealed);
    }
    const auto written = StoreFolder::writeAtomically(pathOf(header.id), bytes);
    if (!written)
        return std::unexpected(written.error());
    return Tail { bytes.size(), number, segments };
}

QString SessionJournal::pathOf(const QUuid &id) const
{
    return m_directory + u'/' + fileName(id);
}

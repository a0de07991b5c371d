/*
 * Keeps a log of sealed JSON entries beside each record, so a running session is saved by
 * appending instead of rewriting. Entry 0 carries the record's details; later entries hold a
 * segment with its listening time, newer details, or a listening time alone. `tailOf` gives the
 * writers the known end of the file, reading or mending it when no end is cached, and
 * `appendEntries` moves that end on. `readFile` sorts entries into JournalContents, which
 * `replayInto` merges into a record. After a full save, `compact` removes the file or reduces it
 * to what the save lacks.
 */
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
// These keys are all that tells one kind of entry from another. They are part of the stored
// format, so renaming one would make existing entries unreadable.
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
    // Emptied in the copy only, so the entry's size does not follow the transcript. The duration
    // stays in, since replay uses it to tell whether these details are newer than a record.
    header.transcript = Transcript();
    const auto object = header.toJson();
    if (!object)
        return std::unexpected(jsonFailure(object.error().message()));
    return QJsonObject { { recordKey, *object } };
}

// The record's details as the journal compares them: everything but its
// transcript and listening time.
QByteArray detailsKey(const SessionRecord &record)
{
    SessionRecord details = record;
    details.transcript = Transcript();
    // Zeroed so that passing time alone does not count as a change of details.
    details.duration = 0;
    const auto object = details.toJson();
    return object ? QJsonDocument(*object).toJson(QJsonDocument::Compact) : QByteArray();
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

std::optional<double> durationFrom(const QJsonObject &entry)
{
    const QJsonValue duration = entry.value(durationKey);
    // The size check keeps a segment entry with a damaged segment, which also has a duration, from
    // passing as a bare listening time.
    if (entry.size() != 1 || !duration.isDouble() || !std::isfinite(duration.toDouble()))
        return std::nullopt;
    return duration.toDouble();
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
    // Only segments named in the journal matter here, so the rest of the transcript is left out of
    // the map.
    QHash<QUuid, qint64> held;
    for (const TranscriptSegment &segment : record.transcript.segments()) {
        if (wanted.contains(segment.id))
            held.insert(segment.id, segment.revision);
    }
    // With revision 2 held and journal entries at 1, 2 and 3, only the entry at 3 is missing. A
    // segment the record lacks altogether is missing at each of its revisions.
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
    // A full save first puts its own details in the journal, so the last
    // details in it are the save's or newer ones, kept after it at the same
    // listening time or later; details at an earlier time are older than the
    // record.
    if (details && details->duration >= record.duration) {
        // The assignment replaces everything, and journaled details come without a transcript, so
        // the record's own identifier and transcript are set aside and put back.
        const QUuid id = record.id;
        Transcript transcript = std::move(record.transcript);
        record = *details;
        record.id = id;
        record.transcript = std::move(transcript);
    }
    // Listening time never goes back: a record at 60 becomes 75 with a journal at 75, and stays at
    // 60 with one at 50.
    record.duration = std::max(record.duration, duration);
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
    // Building the name again and comparing it leaves one valid spelling per identifier, so two
    // files cannot both claim to be one record's journal.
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
    QList<QJsonObject> entries;
    // `readFile` accepts nothing but a header as entry 0, so the first append puts one in front of
    // the segment, in the same write.
    const bool begins = tail->entries == 0;
    if (begins) {
        const auto header = headerEntry(record);
        if (!header)
            return std::unexpected(header.error());
        entries.append(*header);
    }
    // The segment carries the record's current listening time, so replay can raise the duration
    // without a details entry.
    const JournalSegment entry { segment, record.duration };
    entries.append(segmentEntry(entry));
    // On a failed write `appendEntries` has erased the tail from the map, so `tail` must not be
    // touched after this early return.
    const auto appended = appendEntries(record.id, *tail, entries);
    if (!appended)
        return appended;
    if (begins)
        tail->details = detailsKey(record);
    tail->segments.append(entry);
    return {};
}

std::expected<void, StoreError> SessionJournal::appendDetails(const SessionRecord &record)
{
    const auto found = tailOf(record.id, record);
    if (!found)
        return std::unexpected(found.error());
    Tail *const tail = *found;
    const QByteArray details = detailsKey(record);
    // An empty journal needs a full header as entry 0. Otherwise a call at duration 65 after one
    // at 60, with nothing else changed, appends just the new duration.
    const bool changed = tail->entries == 0 || details != tail->details;
    QJsonObject entry { { durationKey, record.duration } };
    if (changed) {
        const auto header = headerEntry(record);
        if (!header)
            return std::unexpected(header.error());
        entry = *header;
    }
    const auto appended = appendEntries(record.id, *tail, { entry });
    if (!appended)
        return appended;
    if (changed)
        tail->details = details;
    return {};
}

std::expected<void, StoreError> SessionJournal::markFullSave(const SessionRecord &record)
{
    // With neither a cached tail nor a file there is nothing to mark, and returning here keeps a
    // full save from starting a journal.
    if (!m_tails.contains(record.id) && !QFileInfo::exists(pathOf(record.id)))
        return {};
    const auto found = tailOf(record.id, record);
    if (!found)
        return std::unexpected(found.error());
    // Details the journal ends with already are the save's own: replaying
    // them changes nothing.
    if ((*found)->entries > 0 && (*found)->details == detailsKey(record))
        return {};
    return appendDetails(record);
}

std::expected<void, StoreError> SessionJournal::appendEntries(const QUuid &id, Tail &tail,
                                                              const QList<QJsonObject> &entries)
{
    const QString name = fileName(id);
    QByteArray framed;
    // An entry's number is its position in the file: after 3 entries the next two get 3 and 4, and
    // the count becomes 5.
    qint64 number = tail.entries;
    // Everything is sealed before the file is touched, so a sealing failure leaves both file and
    // tail unchanged.
    for (const QJsonObject &entry : entries) {
        const auto sealed = sealEntry(entry, number++, name);
        if (!sealed)
            return std::unexpected(sealed.error());
        framed += JournalFile::frame(*sealed);
    }
    const auto appended = JournalFile::append(pathOf(id), tail.size, framed);
    if (!appended) {
        // The failed append was cut off again; should that have failed too,
        // the next append reads the file anew and mends it first.
        m_tails.remove(id);
        return std::unexpected(appended.error());
    }
    // Size and count must describe the same end of the file, so they move together and only after
    // the write succeeded. A wrong count would seal later entries under numbers that `readFile`
    // does not try.
    tail.size += framed.size();
    tail.entries = number;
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
    // The count includes entries that then fail to open, because numbering goes by position and
    // not by what is usable.
    Reading reading { {}, file->wholeSize, file->entries.size() };
    JournalContents &contents = reading.contents;
    // A torn end counts as one skipped entry, which is enough to make `tailOf` rewrite the file
    // before anything is appended.
    contents.skipped = file->torn ? 1 : 0;
    for (qsizetype number = 0; number < file->entries.size(); ++number) {
        // Must match `sealEntry` byte for byte. The fifth entry ends in ":4", so an entry moved to
        // another position does not open.
        const QByteArray associated
            = (m_owner + u':' + name + u':' + QString::number(number)).toUtf8();
        const auto plaintext = SealedBox::open(m_key, file->entries.at(number), associated);
        const auto entry = plaintext ? objectOf(*plaintext) : std::nullopt;
        // One bad entry does not end the reading: those after it are sealed under their own
        // numbers and can still be used.
        if (!entry) {
            ++contents.skipped;
            continue;
        }
        // The header also serves as the latest details until a later entry replaces them.
        if (number == 0) {
            contents.header = headerFrom(*entry);
            if (!contents.header) {
                ++contents.skipped;
                continue;
            }
            contents.details = contents.header;
            contents.duration = std::max(contents.duration, contents.header->duration);
            continue;
        }
        // Segments pile up in file order, details replace the earlier ones, and the duration is
        // the largest seen in whichever kind of entry.
        if (auto segment = segmentFrom(*entry)) {
            contents.duration = std::max(contents.duration, segment->duration);
            contents.segments.append(std::move(*segment));
        } else if (auto details = headerFrom(*entry)) {
            contents.duration = std::max(contents.duration, details->duration);
            contents.details = std::move(details);
        } else if (const auto duration = durationFrom(*entry)) {
            contents.duration = std::max(contents.duration, *duration);
        } else {
            ++contents.skipped;
        }
    }
    return reading;
}

std::expected<void, StoreError> SessionJournal::compact(const SessionRecord &saved)
{
    auto known = m_tails.constFind(saved.id);
    QList<JournalSegment> segments;
    // The cached tail already lists the segments, which spares reading and opening the file.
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
    // A journal without segments counts as fully held as well and is removed, since the save has
    // details of its own.
    if (holdsAll(saved, segments, missing))
        return remove(saved.id);
    auto tail = rewrite(saved, missing);
    if (!tail)
        return std::unexpected(tail.error());
    // Replaces the old tail, whose size and count no longer fit the rewritten file.
    m_tails.insert(saved.id, std::move(*tail));
    return {};
}

std::expected<void, StoreError> SessionJournal::remove(const QUuid &id)
{
    // Dropped before the file, so that even after a failed removal the next append looks at the
    // disk again instead of relying on an old end.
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
    // The pointer leads into `m_tails`, so callers use it at once and do not keep it across later
    // changes of the map.
    if (const auto known = m_tails.find(id); known != m_tails.end())
        return &*known;
    // Without a file the tail stays as constructed, and the first append then begins the journal.
    Tail tail;
    if (QFileInfo::exists(pathOf(id))) {
        const auto reading = readFile(id);
        if (!reading)
            return std::unexpected(reading.error());
        const JournalContents &contents = reading->contents;
        if (contents.skipped == 0) {
            tail = Tail { reading->wholeSize, reading->entries, contents.segments,
                          contents.details ? detailsKey(*contents.details) : QByteArray() };
        } else {
            // The latest details found are the ones still wanted, as of the
            // latest listening time.
            SessionRecord header = contents.details.value_or(record);
            // Bare listening times are not written again, so the header has to carry the largest
            // one: details kept at 40 with a last entry at 55 give a header at 55.
            header.duration = std::max(header.duration, contents.duration);
            auto rewritten = rewrite(header, contents.segments);
            if (!rewritten)
                return std::unexpected(rewritten.error());
            tail = std::move(*rewritten);
        }
    }
    return &*m_tails.insert(id, std::move(tail));
}

// Numbers start again at 0, so entries are sealed anew and not copied: without entry 2 of five,
// the old 3 and 4 become 2 and 3, which their old associated data would not match.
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
    // The complete file is built in memory first, so a failure in sealing any entry leaves the
    // existing journal in place.
    const auto written = StoreFolder::writeAtomically(pathOf(header.id), bytes);
    if (!written)
        return std::unexpected(written.error());
    // `number` has become the entry count by now: a header and 4 segments make 5, which is also
    // the next entry's number.
    return Tail { bytes.size(), number, segments, detailsKey(header) };
}

QString SessionJournal::pathOf(const QUuid &id) const
{
    return m_directory + u'/' + fileName(id);
}

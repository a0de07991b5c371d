/*
 * Keeps one owner's session records and profile as sealed files in a folder, and backs each
 * running record with a journal. Values leave as JSON through `seal` and come back through `read`,
 * which opens, parses and checks them. During a session `appendSegment` and `appendDetails` extend
 * only the journal; `save` writes the whole record and then compacts the journal, and `list`
 * merges what the journals still hold into the records. Once `deleteFolder` has set `m_deleted`,
 * saves and appends are refused.
 */
#include "store/SealedStore.h"

#include "store/SealedBox.h"
#include "store/StoreFolder.h"

#include "UuidText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

const QString recordSuffix = QStringLiteral(".session");
const QString interruptedSuffix = QStringLiteral(" \u00B7 Interrupted");
constexpr qint64 millisecondsPerDay = 86'400'000;

[[nodiscard]] StoreError jsonFailure(const QString &problem)
{
    return { StoreErrorKind::json,
             QStringLiteral("The stored data could not be read: ") + problem };
}

// A record exactly as old as the retention period stays; so does one that
// starts in the future.
bool isPastRetention(const QDateTime &startedAt, const QDateTime &now, int retentionDays)
{
    // The product needs 64 bits: 25 days are already 2,160,000,000 ms, more than a 32-bit int
    // holds.
    return startedAt.msecsTo(now) > qint64(retentionDays) * millisecondsPerDay;
}

bool isRecordFileName(const QString &name)
{
    return name.endsWith(recordSuffix, Qt::CaseSensitive);
}

} // namespace

// The name is also part of the associated data, so a change of its spelling would leave files
// sealed before it unopenable.
QString SealedStore::recordFileName(const QUuid &id)
{
    return uuidText(id) + recordSuffix;
}

QString SealedStore::profileFileName()
{
    return QStringLiteral("profile.sealed");
}

std::expected<bool, StoreError> SealedStore::holdsSealedFiles(const QString &directory)
{
    if (!QDir(directory).exists())
        return false;
    const auto names = StoreFolder::entries(directory);
    if (!names)
        return std::unexpected(names.error());
    // Goes by the names alone and needs no key, so a damaged file counts as well.
    return std::ranges::any_of(*names, [](const QString &name) {
        return isRecordFileName(name) || SessionJournal::isFileName(name)
            || name == profileFileName();
    });
}

// The owner, directory and key members are declared before `m_journal`, so they are copied before
// the parameters are moved into it. Reordering the members would break that.
SealedStore::SealedStore(QString owner, QString directory, ContentKey key)
    : m_owner(owner), m_directory(directory), m_key(key),
      m_journal(std::move(owner), std::move(directory), std::move(key))
{
}

std::expected<void, StoreError> SealedStore::save(const SessionRecord &record)
{
    // Converted before anything touches the disk, so a record that cannot be expressed as JSON
    // leaves its file and journal as they were.
    const auto object = record.toJson();
    if (!object) {
        return std::unexpected(StoreError { StoreErrorKind::json,
                                            QStringLiteral("The record could not be written: ")
                                                + object.error().message() });
    }
    // Should the mark fail, the record is still worth writing: only details
    // kept at the very listening time of the save could then pass for newer.
    (void)m_journal.markFullSave(record);
    const auto sealed = seal(*object, recordFileName(record.id));
    if (!sealed)
        return sealed;
    // The record is safely written whatever happens to the journal: entries
    // left behind are ones it holds, which replay merges as no change, and
    // the next save tries to drop them again.
    (void)m_journal.compact(record);
    return {};
}

std::expected<void, StoreError> SealedStore::appendSegment(const SessionRecord &record,
                                                           const TranscriptSegment &segment)
{
    // The journal's own `append` has no check for a deleted store, so it has to be made here.
    const auto allowed = refuseWhenDeleted();
    if (!allowed)
        return allowed;
    return m_journal.append(record, segment);
}

std::expected<void, StoreError> SealedStore::appendDetails(const SessionRecord &record)
{
    const auto allowed = refuseWhenDeleted();
    if (!allowed)
        return allowed;
    return m_journal.appendDetails(record);
}

// Works in three passes: gather the identifiers that have journals, load each record file and
// replay its journal, then rebuild records from the journals left over. A file that cannot be read
// is counted and passed over, while a failure to remove an expired one ends the listing with an
// error.
std::expected<SessionListing, StoreError> SealedStore::list(const QDateTime &now, int retentionDays)
{
    const auto names = StoreFolder::entries(m_directory);
    if (!names)
        return std::unexpected(names.error());

    QSet<QUuid> journals;
    for (const QString &name : *names) {
        if (const auto id = SessionJournal::recordOf(name))
            journals.insert(*id);
    }

    SessionListing listing;
    // A journal that cannot be read at all costs one skipped entry and leaves the record as its
    // file had it.
    const auto replayJournal = [&](const QUuid &id, SessionRecord &record) {
        const auto contents = m_journal.read(id);
        if (!contents) {
            ++listing.skippedEntries;
            return;
        }
        listing.skippedEntries += contents->skipped;
        contents->replayInto(record);
    };
    // Loaded records and those rebuilt from a journal both pass through here, after replay, so
    // retention and title marking apply to them alike.
    const auto keep = [&](SessionRecord record) -> std::expected<void, StoreError> {
        if (isPastRetention(record.startedAt, now, retentionDays)) {
            const auto removed
                = StoreFolder::removeFileIfPresent(pathOf(recordFileName(record.id)));
            if (!removed)
                return removed;
            return m_journal.remove(record.id);
        }
        // The check keeps a title that was saved with the suffix from getting it twice.
        if (record.interrupted && !record.title.endsWith(interruptedSuffix))
            record.title += interruptedSuffix;
        listing.records.append(std::move(record));
        return {};
    };

    for (const QString &name : *names) {
        if (!isRecordFileName(name))
            continue;
        // Only names this store writes are opened: a parsed identifier in its
        // one spelling.
        const auto id = uuidFromText(name.chopped(recordSuffix.size()));
        if (!id || recordFileName(*id) != name) {
            ++listing.skipped;
            continue;
        }
        // A journal never stands in for a record file that failed to load:
        // whatever is later saved under that id would replace the file.
        const bool journaled = journals.remove(*id);
        auto record = readRecord(name);
        if (!record) {
            ++listing.skipped;
            continue;
        }
        if (journaled)
            replayJournal(*id, *record);
        const auto kept = keep(std::move(*record));
        if (!kept)
            return std::unexpected(kept.error());
    }

    // A journal without its record: the session's first full save never
    // reached the disk, yet its segments did.
    for (const QUuid &id : std::as_const(journals)) {
        const auto contents = m_journal.read(id);
        if (contents && !contents->header && contents->segments.isEmpty()) {
            // Nothing but a first append cut off by a crash: no segment of it
            // ever returned, so there is nothing to recover.
            listing.skippedEntries += contents->skipped;
            continue;
        }
        // Entry 0 has to give a readable record with the same identifier as the file name.
        // Segments alone are not turned into a record, as they carry no start time or title for
        // it.
        if (!contents || !contents->header || contents->header->id != id) {
            ++listing.skipped;
            continue;
        }
        SessionRecord record = *contents->header;
        record.interrupted = true;
        listing.skippedEntries += contents->skipped;
        contents->replayInto(record);
        const auto kept = keep(std::move(record));
        if (!kept)
            return std::unexpected(kept.error());
    }

    // Newest first; records with equal start times keep the order in which they were appended.
    std::ranges::stable_sort(listing.records, [](const SessionRecord &a, const SessionRecord &b) {
        return a.startedAt > b.startedAt;
    });
    return listing;
}

std::expected<void, StoreError> SealedStore::deleteRecord(const QUuid &id)
{
    // A journal left behind could bring the record back in `list`, so a failure of the second
    // removal is returned too.
    const auto removed = StoreFolder::removeFileIfPresent(pathOf(recordFileName(id)));
    if (!removed)
        return removed;
    return m_journal.remove(id);
}

std::expected<void, StoreError> SealedStore::saveProfile(const CandidateProfile &profile)
{
    return seal(profile.toJson(), profileFileName());
}

std::expected<CandidateProfile, StoreError> SealedStore::loadProfile()
{
    // Checked before reading, so a missing file gives the empty profile while an unreadable one
    // stays an error.
    if (!QFileInfo::exists(pathOf(profileFileName())))
        return CandidateProfile();
    const auto object = read(profileFileName());
    if (!object)
        return std::unexpected(object.error());
    auto profile = CandidateProfile::fromJson(*object);
    if (!profile)
        return std::unexpected(jsonFailure(profile.error().message()));
    return std::move(*profile);
}

std::expected<void, StoreError> SealedStore::deleteProfile()
{
    return StoreFolder::removeFileIfPresent(pathOf(profileFileName()));
}

std::expected<void, StoreError> SealedStore::deleteFolder()
{
    // Set before the removal and never reset, so the refusal holds even when removing the folder
    // fails.
    m_deleted = true;
    m_journal.forgetAll();
    return StoreFolder::removeTree(m_directory);
}

std::expected<void, StoreError> SealedStore::refuseWhenDeleted() const
{
    if (m_deleted) {
        return std::unexpected(StoreError {
            StoreErrorKind::noSuchFile,
            QStringLiteral(
                "The local store of this account was deleted; nothing more is saved in it.") });
    }
    return {};
}

std::expected<void, StoreError> SealedStore::seal(const QJsonObject &value, const QString &name)
{
    // Record and profile files are both written through here, so this one check covers `save` and
    // `saveProfile`.
    const auto allowed = refuseWhenDeleted();
    if (!allowed)
        return allowed;
    const QByteArray plaintext = QJsonDocument(value).toJson(QJsonDocument::Compact);
    // The associated data are the owner, a colon and the name, such as "o1:profile.sealed". `read`
    // must build exactly the same bytes, or nothing opens.
    const auto sealed = SealedBox::seal(m_key, plaintext, (m_owner + u':' + name).toUtf8());
    if (!sealed)
        return std::unexpected(sealed.error());
    return StoreFolder::writeAtomically(pathOf(name), *sealed);
}

std::expected<SessionRecord, StoreError> SealedStore::readRecord(const QString &name) const
{
    const auto object = read(name);
    if (!object)
        return std::unexpected(object.error());
    auto record = SessionRecord::fromJson(*object);
    if (!record)
        return std::unexpected(jsonFailure(record.error().message()));
    return std::move(*record);
}

std::expected<QJsonObject, StoreError> SealedStore::read(const QString &name) const
{
    const auto bytes = StoreFolder::read(pathOf(name));
    if (!bytes)
        return std::unexpected(bytes.error());
    // Only authenticated bytes reach the JSON parser, so an altered file shows up as a cipher
    // error and not as a JSON one.
    const auto plaintext = SealedBox::open(m_key, *bytes, (m_owner + u':' + name).toUtf8());
    if (!plaintext)
        return std::unexpected(plaintext.error());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(*plaintext, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return std::unexpected(jsonFailure(parseError.errorString()));
    // A JSON array parses without an error too, so the kind of the document is checked separately.
    if (!document.isObject())
        return std::unexpected(jsonFailure(QStringLiteral("not a JSON object")));
    return document.object();
}

QString SealedStore::pathOf(const QString &name) const
{
    return m_directory + u'/' + name;
}

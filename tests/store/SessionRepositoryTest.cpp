// The repository against the real Secret Service and a temporary folder.

#include "StoreTestSupport.h"

#include "CaseName.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include <functional>
#include <string>
#include <vector>

namespace {

// Opens repositories for two owners and checks each result both through the repository's own
// answers and through the key item and files it leaves behind. Calls return coroutine tasks, which
// most tests block on at once with QCoro::waitFor; the last two tests leave several pending to
// check queue order and release. A typical path is open, save, then list with a fixed time and a
// limit of thirty days, where listing also removes expired records and counts the files it had to
// skip. The parameterised suites vary one input, a record's age or a kind of file damage, while
// the steps stay the same.
const QString localOwner = QStringLiteral("local-device");
// Holds slashes and colons, so this owner could not serve as a single folder name as it stands.
const QString accountOwner = QStringLiteral("https://api.tesrano.com:user-7");
// Handed to list as the current time, so record ages do not depend on the wall clock.
const QDateTime now = utc(2026, 6, 1, 12, 0, 0);

// QUuid prints lower-case digits, hence toUpper: the repository names its files in upper case and
// skips a lower-case name, as one of the damage cases below shows.
QString recordPath(const QString &folder, const SessionRecord &record)
{
    return folder + u'/' + record.id.toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".session");
}

// Gives the plain bytes that a sealed file's size is measured against. The compact form matters,
// because indented JSON would be longer and the size check would no longer hold.
QByteArray compactJson(const SessionRecord &record)
{
    return QJsonDocument(record.toJson().value()).toJson(QJsonDocument::Compact);
}

// A failed list is recorded as a test failure and an empty listing is returned, so a test that
// expects no records still fails. ADD_FAILURE is used because the ASSERT macros return without a
// value and so cannot stand in a function that returns one.
SessionListing listOrFail(SessionRepository &repository, const QDateTime &at = now)
{
    auto listing = QCoro::waitFor(repository.list(at, 30));
    if (!listing) {
        ADD_FAILURE() << "list failed: " << listing.error().description.toStdString();
        return {};
    }
    return std::move(*listing);
}

// The ASSERT here leaves only this helper. After a failed save the calling test is marked as
// failed but carries on with its next line.
void saveOrFail(SessionRepository &repository, const SessionRecord &record)
{
    const auto saved = QCoro::waitFor(repository.save(record));
    ASSERT_TRUE(saved.has_value()) << saved.error().description.toStdString();
}

// Keeps the order of the listing, so comparing against a list of titles checks the sorting as well
// as the content.
QStringList titlesOf(const SessionListing &listing)
{
    QStringList titles;
    for (const SessionRecord &record : listing.records)
        titles.append(record.title);
    return titles;
}

class SessionRepositoryTest : public StoreTest { };

TEST_F(SessionRepositoryTest, aNewOwnerGetsAKeyItemAndAnOwnerOnlyFolderAndAnEmptyStore)
{
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    const auto key = storedKey(localOwner);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->size(), 32);
    EXPECT_EQ(repository->directory(), folderOf(localOwner));
    EXPECT_EQ(modeOf(folderOf(localOwner)), 0700u);

    const SessionListing listing = listOrFail(*repository);
    EXPECT_TRUE(listing.records.isEmpty());
    EXPECT_EQ(listing.skipped, 0);
    const auto profile = QCoro::waitFor(repository->loadProfile());
    ASSERT_TRUE(profile.has_value());
    // Loading a profile that was never saved is not an error: it succeeds and gives the same JSON
    // as a default-constructed one.
    EXPECT_EQ(profile->toJson(), CandidateProfile().toJson());
}

TEST_F(SessionRepositoryTest, recordsAndProfileComeBackAsSavedNewestFirst)
{
    auto repository = openOrFail(accountOwner);
    ASSERT_TRUE(repository);
    SessionRecord older = recordStartedAt(QStringLiteral("Older"), now.addDays(-3));
    older.userNotes = QStringLiteral("ask about the team");
    older.savedSuggestions = QStringList {};
    // The dash and the Arabic letters lie outside Latin-1, so a title stored in a narrow encoding
    // would not come back equal. The fractional duration likewise catches rounding to whole
    // seconds.
    SessionRecord newer = recordStartedAt(
        QStringLiteral("Newer \u2014 \u0645\u0642\u0627\u0628\u0644\u0629"), now.addSecs(-60));
    newer.duration = 1234.5;
    // The older record is saved first, so the newest-first order expected below cannot come from
    // the order of saving.
    saveOrFail(*repository, older);
    saveOrFail(*repository, newer);
    const CandidateProfile profile { QStringLiteral("Designer"), QStringLiteral("Shapes"),
                                     QStringLiteral("Five years") };
    ASSERT_TRUE(QCoro::waitFor(repository->saveProfile(profile)).has_value());

    const SessionListing listing = listOrFail(*repository);
    ASSERT_EQ(listing.records.size(), 2);
    // Records are compared through their JSON, which covers every field that is serialised rather
    // than a chosen few.
    EXPECT_EQ(listing.records[0].toJson(), newer.toJson());
    EXPECT_EQ(listing.records[1].toJson(), older.toJson());
    EXPECT_EQ(listing.skipped, 0);
    const auto loaded = QCoro::waitFor(repository->loadProfile());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->toJson(), profile.toJson());
}

TEST_F(SessionRepositoryTest, aSecondRepositoryOfTheSameOwnerReadsWhatTheFirstWrote)
{
    const SessionRecord record = recordStartedAt(QStringLiteral("Kept"), now.addDays(-1));
    const CandidateProfile profile { QStringLiteral("Analyst"), {}, {} };
    {
        // The inner block releases the first repository before the second one opens, so what is
        // read afterwards has to come from the disk and the stored key.
        auto first = openOrFail(accountOwner);
        ASSERT_TRUE(first);
        saveOrFail(*first, record);
        ASSERT_TRUE(QCoro::waitFor(first->saveProfile(profile)).has_value());
    }
    const auto keyBefore = storedKey(accountOwner);
    auto second = openOrFail(accountOwner);
    ASSERT_TRUE(second);
    // Opening an owner that already has a key must reuse it. A replacement key would leave the
    // record and the profile just saved unreadable.
    EXPECT_EQ(storedKey(accountOwner), keyBefore);
    const SessionListing listing = listOrFail(*second);
    ASSERT_EQ(listing.records.size(), 1);
    EXPECT_EQ(listing.records[0].toJson(), record.toJson());
    EXPECT_EQ(QCoro::waitFor(second->loadProfile())->toJson(), profile.toJson());
}

TEST_F(SessionRepositoryTest, eachSaveIsAFreshlySealedOwnerOnlyFileTwentyEightBytesOverItsJson)
{
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    const SessionRecord record = recordStartedAt(QStringLiteral("Same"), now);
    const QString path = recordPath(folderOf(localOwner), record);

    // The same record is saved twice without a change. Equal sizes with different bytes show that
    // sealing does not repeat its output for equal input, and that the second save replaced the
    // first file.
    saveOrFail(*repository, record);
    const QByteArray first = fileBytes(path);
    saveOrFail(*repository, record);
    const QByteArray second = fileBytes(path);

    // Sealing adds a fixed 28 bytes whatever the content: a record of 400 JSON bytes gives a file
    // of 428.
    EXPECT_EQ(first.size(), compactJson(record).size() + 28);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_NE(first, second);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST_F(SessionRepositoryTest, anInterruptedRecordIsListedWithTheSuffixOnce)
{
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    SessionRecord record = recordStartedAt(QStringLiteral("Call"), now);
    record.interrupted = true;
    saveOrFail(*repository, record);

    SessionListing listing = listOrFail(*repository);
    ASSERT_EQ(listing.records.size(), 1);
    EXPECT_EQ(listing.records[0].title, QStringLiteral("Call \u00B7 Interrupted"));
    // The file keeps the plain title until the listed copy is saved back.
    saveOrFail(*repository, listing.records[0]);
    // The stored title now carries the suffix itself, so a listing that appended it blindly would
    // show "Call · Interrupted · Interrupted".
    listing = listOrFail(*repository);
    ASSERT_EQ(listing.records.size(), 1);
    EXPECT_EQ(listing.records[0].title, QStringLiteral("Call \u00B7 Interrupted"));

    // Starts one second earlier than the interrupted record, so it comes second, and it must be
    // listed without a suffix.
    SessionRecord clean = recordStartedAt(QStringLiteral("Clean"), now.addSecs(-1));
    saveOrFail(*repository, clean);
    EXPECT_EQ(titlesOf(listOrFail(*repository)),
              (QStringList { QStringLiteral("Call \u00B7 Interrupted"), QStringLiteral("Clean") }));
}

struct RetentionCase {
    std::string name;
    // Seconds between the record's start and the fixed current time. A negative value puts the
    // start in the future.
    qint64 ageSeconds;
    bool kept;
};

class Retention : public StoreTest, public testing::WithParamInterface<RetentionCase> { };

// Saving does not apply the age limit in any way this test looks at; the file is checked only
// after a listing. The record must vanish from the result and the disk together, and an expired
// record does not count as skipped, since that number is for files that could not be accepted.
TEST_P(Retention, keepsOrRemovesByAgeAgainstThirtyDays)
{
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    const SessionRecord record
        = recordStartedAt(QStringLiteral("Aged"), now.addSecs(-GetParam().ageSeconds));
    saveOrFail(*repository, record);
    const SessionListing listing = listOrFail(*repository);
    EXPECT_EQ(listing.records.size(), GetParam().kept ? 1 : 0);
    EXPECT_EQ(QFileInfo::exists(recordPath(folderOf(localOwner), record)), GetParam().kept);
    EXPECT_EQ(listing.skipped, 0);
}

// Thirty days are 30 * 86400 = 2592000 seconds. A record of exactly that age stays and one of
// 2592001 seconds goes, so the limit itself is still inside. An age of -86400 gives a start one
// day ahead, which must not be taken for an old record.
INSTANTIATE_TEST_SUITE_P(
    Cases, Retention,
    testing::Values(RetentionCase { "exactlyThirtyDaysOldStays", 30 * 86400, true },
                    RetentionCase { "oneSecondOlderIsRemovedFromDisk", 30 * 86400 + 1, false },
                    RetentionCase { "startedInTheFutureStays", -86400, true },
                    RetentionCase { "aYearOldIsRemoved", 365 * 86400, false }),
    CaseName());

// What a damaged or misplaced file does: it is skipped and counted, stays on
// disk, and the other records are still listed.
struct DamageCase {
    std::string name;
    // Damages the victim's file; returns the path of the file to look for
    // afterwards.
    std::function<QString(const QString &victimPath, const QString &otherOwnerFolder,
                          const QString &folder)>
        damage;
};

class DamagedFile : public StoreTest, public testing::WithParamInterface<DamageCase> { };

// Both owners' stores are filled before the damage, so a case can bring in a file sealed for
// someone else. Each case leaves exactly one unacceptable file in the account owner's folder,
// which is why the expected count is 1 throughout.
TEST_P(DamagedFile, isSkippedAndCountedAndKeptWhileTheRestIsListed)
{
    auto other = openOrFail(localOwner);
    ASSERT_TRUE(other);
    auto repository = openOrFail(accountOwner);
    ASSERT_TRUE(repository);
    const SessionRecord victim = recordStartedAt(QStringLiteral("Victim"), now.addDays(-1));
    const SessionRecord intact = recordStartedAt(QStringLiteral("Intact"), now.addDays(-2));
    saveOrFail(*repository, victim);
    saveOrFail(*repository, intact);
    const SessionRecord foreign = recordStartedAt(QStringLiteral("Foreign"), now);
    saveOrFail(*other, foreign);

    const QString damaged = GetParam().damage(recordPath(folderOf(accountOwner), victim),
                                              folderOf(localOwner), folderOf(accountOwner));
    // Read after the damage and before the listing, so the later comparison shows that listing
    // neither removed nor rewrote the file.
    const QByteArray damagedBytes = fileBytes(damaged);

    const SessionListing listing = listOrFail(*repository);
    EXPECT_EQ(titlesOf(listing), QStringList { QStringLiteral("Intact") });
    EXPECT_EQ(listing.skipped, 1);
    EXPECT_EQ(fileBytes(damaged), damagedBytes);
    // The other owner's store is untouched by what was copied out of it.
    EXPECT_EQ(titlesOf(listOrFail(*other)), QStringList { QStringLiteral("Foreign") });
}

// Flips a single bit, which changes the byte whatever its value was. The array is taken by value,
// so the caller's bytes stay as they were; the index must lie inside the array.
QByteArray withFlippedByte(QByteArray bytes, qsizetype at)
{
    bytes[at] ^= 0x20;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    testing::Values(
        DamageCase { "renamedToAnotherRecordsName",
                     [](const QString &victim, const QString &, const QString &folder) {
                         // The bytes stay intact and the new name is well formed, but it belongs
                         // to a different random identifier. Accepting the file would mean
                         // trusting content that does not match its name.
                         const QString renamed = folder + u'/'
                             + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                             + QStringLiteral(".session");
                         QFile::rename(victim, renamed);
                         return renamed;
                     } },
        DamageCase {
            "copiedFromAnotherOwnersFolder",
            [](const QString &victim, const QString &otherFolder, const QString &) {
                // The victim has to go first, otherwise it would still be listed next to "Intact"
                // and the expected titles would be wrong.
                QFile::remove(victim);
                // The test saved one record and no profile for the other owner, so first() has
                // that record's file to return. On an empty list the call would be invalid.
                const QString foreign
                    = QDir(otherFolder).entryInfoList(QDir::Files).first().absoluteFilePath();
                // The copy keeps its own file name, so name and record still agree. Only the owner
                // is wrong, and that alone must be enough to skip it.
                const QString copied
                    = QFileInfo(victim).path() + u'/' + QFileInfo(foreign).fileName();
                QFile::copy(foreign, copied);
                return copied;
            } },
        DamageCase { "oneByteOfCiphertextAltered",
                     [](const QString &victim, const QString &, const QString &) {
                         // Index 20 exists in every sealed record, because the file is 28 bytes
                         // longer than its JSON.
                         writeBytes(victim, withFlippedByte(fileBytes(victim), 20));
                         return victim;
                     } },
        DamageCase { "cutShort",
                     [](const QString &victim, const QString &, const QString &) {
                         // Twenty bytes are fewer than the 28 that sealing adds, so what remains
                         // is too short to hold even an empty sealed content.
                         writeBytes(victim, fileBytes(victim).left(20));
                         return victim;
                     } },
        DamageCase { "emptied",
                     [](const QString &victim, const QString &, const QString &) {
                         writeBytes(victim, {});
                         return victim;
                     } },
        DamageCase { "lowerCaseNameOfTheSameRecord",
                     [](const QString &victim, const QString &, const QString &) {
                         // QUuid parses both cases, so reading the identifier back is not enough
                         // to reject this file; the spelling of the name has to count too.
                         const QString lower = QFileInfo(victim).path() + u'/'
                             + QFileInfo(victim).fileName().toLower();
                         QFile::rename(victim, lower);
                         return lower;
                     } },
        DamageCase { "notAnIdentifierName",
                     [](const QString &victim, const QString &, const QString &folder) {
                         // The extension makes the entry a candidate, so it is counted as skipped.
                         // Files with other extensions are ignored without being counted, as the
                         // next test shows.
                         const QString odd = folder + QStringLiteral("/notes.session");
                         QFile::rename(victim, odd);
                         return odd;
                     } }),
    CaseName());

TEST_F(SessionRepositoryTest, listReadsOnlyEntriesEndingInLowerCaseSession)
{
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    const SessionRecord record = recordStartedAt(QStringLiteral("Only"), now);
    saveOrFail(*repository, record);
    // The saved profile is a sealed file of the same store, yet it must turn up neither as a
    // record nor as a skipped one.
    ASSERT_TRUE(QCoro::waitFor(repository->saveProfile(CandidateProfile())).has_value());
    const QString path = recordPath(folderOf(localOwner), record);
    // Cuts the eight characters of ".session" off the path, so that the same name can be given an
    // upper-case extension.
    const QString stem = path.chopped(QStringLiteral(".session").size());
    ASSERT_TRUE(QFile::copy(path, stem + QStringLiteral(".SESSION")));
    ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".bak")));
    ASSERT_TRUE(writeBytes(folderOf(localOwner) + QStringLiteral("/readme.txt"), "x"));

    const SessionListing listing = listOrFail(*repository);
    EXPECT_EQ(titlesOf(listing), QStringList { QStringLiteral("Only") });
    // A count of zero separates ignoring from skipping: the four extra files were not even
    // considered as records.
    EXPECT_EQ(listing.skipped, 0);
}

TEST_F(SessionRepositoryTest, deletingWhatIsNotThereSucceedsAndDeletingARecordRemovesItsFile)
{
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    // The identifier is freshly made and was never saved. Deleting asks for the file to be absent,
    // so there is nothing to report when it already is.
    EXPECT_TRUE(QCoro::waitFor(repository->deleteRecord(QUuid::createUuid())).has_value());
    EXPECT_TRUE(QCoro::waitFor(repository->deleteProfile()).has_value());

    const SessionRecord record = recordStartedAt(QStringLiteral("Gone soon"), now);
    saveOrFail(*repository, record);
    // The profile differs from the default, so getting the default back at the end shows that the
    // deletion took effect.
    ASSERT_TRUE(
        QCoro::waitFor(repository->saveProfile(CandidateProfile { QStringLiteral("R"), {}, {} }))
            .has_value());
    EXPECT_TRUE(QCoro::waitFor(repository->deleteRecord(record.id)).has_value());
    EXPECT_TRUE(QCoro::waitFor(repository->deleteProfile()).has_value());
    EXPECT_FALSE(QFileInfo::exists(recordPath(folderOf(localOwner), record)));
    EXPECT_TRUE(listOrFail(*repository).records.isEmpty());
    EXPECT_EQ(QCoro::waitFor(repository->loadProfile())->toJson(), CandidateProfile().toJson());
}

TEST_F(SessionRepositoryTest, deleteAllRemovesFolderAndKeyAndSpendsTheRepository)
{
    auto repository = openOrFail(accountOwner);
    ASSERT_TRUE(repository);
    saveOrFail(*repository, recordStartedAt(QStringLiteral("Wiped"), now));
    // Kept to compare with the key made after the wipe.
    const auto oldKey = storedKey(accountOwner);

    ASSERT_TRUE(QCoro::waitFor(repository->deleteAll()).has_value());
    EXPECT_FALSE(QFileInfo::exists(folderOf(accountOwner)));
    EXPECT_FALSE(storedKey(accountOwner).has_value());

    // A save after the wipe must fail instead of creating the folder again, since that would bring
    // back data the owner has just erased. The folder check further down confirms it for both
    // kinds of save.
    const auto saved
        = QCoro::waitFor(repository->save(recordStartedAt(QStringLiteral("Late"), now)));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind, StoreErrorKind::noSuchFile);
    const auto profileSaved = QCoro::waitFor(repository->saveProfile(CandidateProfile()));
    ASSERT_FALSE(profileSaved.has_value());
    EXPECT_EQ(profileSaved.error().kind, StoreErrorKind::noSuchFile);
    EXPECT_FALSE(QFileInfo::exists(folderOf(accountOwner)));
    // The spent repository answers unevenly: listing fails, while loading the profile gives the
    // default and both deletions succeed, just as they do for files that are absent.
    EXPECT_FALSE(QCoro::waitFor(repository->list(now, 30)).has_value());
    EXPECT_EQ(QCoro::waitFor(repository->loadProfile())->toJson(), CandidateProfile().toJson());
    EXPECT_TRUE(QCoro::waitFor(repository->deleteRecord(QUuid::createUuid())).has_value());
    EXPECT_TRUE(QCoro::waitFor(repository->deleteProfile()).has_value());

    // A new repository of the same owner starts afresh.
    auto fresh = openOrFail(accountOwner);
    ASSERT_TRUE(fresh);
    EXPECT_NE(storedKey(accountOwner), oldKey);
    EXPECT_TRUE(listOrFail(*fresh).records.isEmpty());
}

// The folder is removed behind the repository's back, so the wipe cannot complete its file step.
// It then reports the error and leaves the key in place, because files that may still exist
// elsewhere could be opened only with that key.
TEST_F(SessionRepositoryTest, deleteAllOfAFolderAlreadyGoneFailsAndKeepsTheKey)
{
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    ASSERT_TRUE(QDir(folderOf(localOwner)).removeRecursively());
    const auto deleted = QCoro::waitFor(repository->deleteAll());
    ASSERT_FALSE(deleted.has_value());
    EXPECT_EQ(deleted.error().kind, StoreErrorKind::fileSystem);
    EXPECT_TRUE(storedKey(localOwner).has_value());
    // Although the wipe failed, a later save is refused with the same kind of error as after a
    // successful one.
    const auto saved = QCoro::waitFor(repository->save(recordStartedAt(QStringLiteral("No"), now)));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind, StoreErrorKind::noSuchFile);
}

TEST_F(SessionRepositoryTest, aMissingKeyWithSealedFilesIsAnErrorAndNoNewKeyIsMade)
{
    const SessionRecord record = recordStartedAt(QStringLiteral("Precious"), now);
    {
        auto repository = openOrFail(localOwner);
        ASSERT_TRUE(repository);
        saveOrFail(*repository, record);
    }
    // Removes only the key item, behind the store's back and after the repository is released; the
    // sealed file stays.
    ASSERT_TRUE(QCoro::waitFor(keychain.remove(keyAccount(localOwner))).has_value());
    const QByteArray sealed = fileBytes(recordPath(folderOf(localOwner), record));

    const auto reopened = open(localOwner);
    ASSERT_FALSE(reopened.has_value());
    EXPECT_EQ(reopened.error().kind, StoreErrorKind::missingKey);
    EXPECT_FALSE(reopened.error().description.isEmpty());
    // A new key could not open the existing file and would hide the loss behind a store that seems
    // to work, so opening must stop before making one.
    EXPECT_FALSE(storedKey(localOwner).has_value());
    EXPECT_EQ(fileBytes(recordPath(folderOf(localOwner), record)), sealed);
}

TEST_F(SessionRepositoryTest, aMissingKeyWithOnlyAProfileIsAnErrorToo)
{
    {
        auto repository = openOrFail(localOwner);
        ASSERT_TRUE(repository);
        // Even a default profile is written as a sealed file, so a store without any records still
        // counts as holding data that needs the old key.
        ASSERT_TRUE(QCoro::waitFor(repository->saveProfile(CandidateProfile())).has_value());
    }
    ASSERT_TRUE(QCoro::waitFor(keychain.remove(keyAccount(localOwner))).has_value());
    const auto reopened = open(localOwner);
    ASSERT_FALSE(reopened.has_value());
    EXPECT_EQ(reopened.error().kind, StoreErrorKind::missingKey);
}

// An existing folder is not in itself a sign of a lost key. Here it holds only an unsealed text
// file, so nothing becomes unreadable when a new key is made.
TEST_F(SessionRepositoryTest, aMissingKeyForAFolderWithoutSealedFilesMakesANewKey)
{
    ASSERT_TRUE(QDir().mkpath(folderOf(localOwner)));
    ASSERT_TRUE(writeBytes(folderOf(localOwner) + QStringLiteral("/readme.txt"), "x"));
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    EXPECT_EQ(storedKey(localOwner)->size(), 32);
}

TEST_F(SessionRepositoryTest, aKeyItemThatIsNotAKeyIsRefusedAndLeftAsItIs)
{
    // Sixteen bytes instead of the 32 of a real key. The item must survive the refusal unchanged,
    // so opening may not repair it by overwriting.
    ASSERT_TRUE(
        QCoro::waitFor(keychain.write(QByteArray(16, 'k'), keyAccount(localOwner))).has_value());
    const auto opened = open(localOwner);
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind, StoreErrorKind::invalidKey);
    EXPECT_EQ(storedKey(localOwner), QByteArray(16, 'k'));
}

TEST_F(SessionRepositoryTest, callsRunInTheOrderTheyWereMadeSoTheLastSaveWins)
{
    auto repository = openOrFail(localOwner);
    ASSERT_TRUE(repository);
    SessionRecord record = recordStartedAt(QStringLiteral("Take 0"), now);
    // Holds the pending tasks, so that all the calls are made before the first result is awaited.
    std::vector<QCoro::Task<std::expected<void, StoreError>>> saves;
    for (int take = 1; take <= 40; ++take) {
        // The identifier stays the same for every take, so all forty saves go to one file and only
        // their order decides which title remains.
        record.title = QStringLiteral("Take %1").arg(take);
        saves.push_back(repository->save(record));
    }
    // Queued between the last save and the wipe, so it must see exactly one record, titled "Take
    // 40". Running earlier would show a lower take, and running later would fail on the removed
    // folder.
    auto listing = repository->list(now, 30);
    auto wipe = repository->deleteAll();
    auto late = repository->save(record);

    // The tasks are moved into waitFor because a QCoro task cannot be copied.
    for (auto &save : saves)
        EXPECT_TRUE(QCoro::waitFor(std::move(save)).has_value());
    const auto listed = QCoro::waitFor(std::move(listing));
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(titlesOf(*listed), QStringList { QStringLiteral("Take 40") });
    EXPECT_TRUE(QCoro::waitFor(std::move(wipe)).has_value());
    const auto lateSave = QCoro::waitFor(std::move(late));
    ASSERT_FALSE(lateSave.has_value());
    EXPECT_EQ(lateSave.error().kind, StoreErrorKind::noSuchFile);
}

TEST_F(SessionRepositoryTest, workHandedInBeforeTheRepositoryGoesIsStillDone)
{
    QList<SessionRecord> records;
    {
        auto repository = openOrFail(localOwner);
        ASSERT_TRUE(repository);
        for (int index = 0; index < 20; ++index) {
            records.append(recordStartedAt(QStringLiteral("R%1").arg(index), now.addSecs(-index)));
            // Not awaited: the repository is released with the saves queued.
            static_cast<void>(repository->save(records.last()));
        }
    }
    // Opened straight after the release, with no wait in between. Finding all twenty records shows
    // that the queued saves were neither dropped nor overtaken by the new repository's listing.
    auto reopened = openOrFail(localOwner);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(listOrFail(*reopened).records.size(), 20);
}

} // namespace

// The journal of final segments against the real Secret Service and a
// temporary folder: what listing replays, what it skips, and what removes it.

#include "JournalTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <string>

namespace {

const QString owner = QStringLiteral("local-device");
// A fixed time, passed to each listing, so ages and retention do not depend on the day the tests
// run.
const QDateTime now = utc(2026, 6, 1, 12, 0, 0);

// Holds an open repository and a running record. The tests feed both through hear, which keeps the
// record in memory equal to what the store was told, and then compare that record with what a
// listing rebuilds from disk.
class SessionJournalTest : public StoreTest {
protected:
    void SetUp() override
    {
        repository = openOrFail(owner);
        ASSERT_TRUE(repository);
        // Marks the session as not finished. Records with this flag are expected in listings with
        // " · Interrupted" after their title.
        running.interrupted = true;
    }

    QString folder() const { return folderOf(owner); }

    // Takes the store as an argument because some tests go on with a second repository. A failed
    // ASSERT in a helper like this leaves only the helper; the test itself runs on with the
    // failure recorded.
    void save(SessionRepository &store, const SessionRecord &record)
    {
        const auto saved = QCoro::waitFor(store.save(record));
        ASSERT_TRUE(saved.has_value()) << saved.error().description.toStdString();
    }

    // A final segment as the session takes it: merged into the running record,
    // then appended.
    void hear(SessionRepository &store, SessionRecord &record, int index)
    {
        const TranscriptSegment segment = finalSegment(index);
        ASSERT_TRUE(record.transcript.merge(segment).has_value());
        // The duration is the index itself, so after segments 0 to 4 it is 4, not 5.
        record.duration = index;
        const auto appended = QCoro::waitFor(store.appendSegment(record, segment));
        ASSERT_TRUE(appended.has_value()) << appended.error().description.toStdString();
    }

    // The upper end is left out: hear(0, 3) takes segments 0, 1 and 2.
    void hear(int from, int to)
    {
        for (int index = from; index < to; ++index)
            hear(*repository, running, index);
    }

    SessionListing list(SessionRepository &store)
    {
        auto listing = QCoro::waitFor(store.list(now, 30));
        if (!listing) {
            // ASSERT macros need a function returning void, so a failure is added by hand and an
            // empty listing returned.
            ADD_FAILURE() << "list failed: " << listing.error().description.toStdString();
            return {};
        }
        return std::move(*listing);
    }

    SessionListing list() { return list(*repository); }

    QStringList journalsOnDisk() const
    {
        return QDir(folder()).entryList({ QStringLiteral("*.journal") }, QDir::Files);
    }

    std::unique_ptr<SessionRepository> repository;
    // Started an hour before now, well within the 30 days of retention.
    SessionRecord running { QStringLiteral("Platform interview"), QStringLiteral("live"),
                            now.addSecs(-3600) };
};

// Relies on finalSegment giving the same id whenever it is called with the same index.
QList<QUuid> idsOf(std::initializer_list<int> indexes)
{
    QList<QUuid> ids;
    for (int index : indexes)
        ids.append(finalSegment(index).id);
    return ids;
}

TEST_F(SessionJournalTest, finalsAfterTheLastFullSaveAreListedAndTheNextFullSaveDropsThem)
{
    save(*repository, running);
    // Taken before the first segment, so it is the record with an empty transcript.
    const QByteArray savedRecord = fileBytes(sessionPath(folder(), running.id));
    hear(0, 5);

    EXPECT_EQ(fileBytes(sessionPath(folder(), running.id)), savedRecord)
        << "an append rewrote the record";
    // Readable and writable by the user alone, since the journal holds the same conversation as
    // the record.
    EXPECT_EQ(modeOf(journalPath(folder(), running.id)), 0600u);
    const SessionListing replayed = list();
    ASSERT_EQ(replayed.records.size(), 1);
    EXPECT_EQ(segmentIds(replayed.records[0]), segmentIds(running));
    EXPECT_EQ(replayed.records[0].transcript.toJson(), running.transcript.toJson());
    // The duration comes back too, although the record file was saved before the first segment: it
    // is the one that went along with segment 4.
    EXPECT_EQ(replayed.records[0].duration, 4);
    EXPECT_EQ(replayed.skipped, 0) << "a journal was counted as an unreadable record";
    EXPECT_EQ(replayed.skippedEntries, 0);

    // The record now holds each segment of the journal, so the save has nothing left to keep there
    // and removes it.
    save(*repository, running);
    EXPECT_TRUE(journalsOnDisk().isEmpty());
    const SessionListing saved = list();
    ASSERT_EQ(saved.records.size(), 1);
    // A record replayed from the journal and one read from a full save must not differ in any
    // field.
    EXPECT_EQ(saved.records[0].toJson(), replayed.records[0].toJson());

    // The journal was removed, so these two segments have to start a new one that fits the record
    // as it was saved last.
    hear(5, 7);
    // value(0) gives a default record when the listing is empty, so the test fails on the
    // comparison instead of reading past the end.
    EXPECT_EQ(segmentIds(list().records.value(0)), segmentIds(running))
        << "a journal begun again after a full save";
}

TEST_F(SessionJournalTest, replayingOverARecordThatHoldsTheEntriesChangesNothing)
{
    save(*repository, running);
    hear(0, 4);
    // Kept because the second save removes the file; written back later, it stands for the one a
    // crash would leave.
    const QByteArray journal = fileBytes(journalPath(folder(), running.id));
    // The user's correction lives only in the record; the journal still has
    // the segment as it was heard.
    running.transcript.correct(finalSegment(1).id, QStringLiteral("Corrected words."));
    // Puts the corrected words into the record file. From here on the record is newer than the
    // journal copy taken above.
    save(*repository, running);
    // As if the process died between writing the record and dropping the
    // journal.
    ASSERT_TRUE(writeBytes(journalPath(folder(), running.id), journal));

    const SessionListing first = list();
    // A second listing shows that the first changed nothing on disk or in memory that alters the
    // result.
    const SessionListing second = list();
    ASSERT_EQ(first.records.size(), 1);
    ASSERT_EQ(second.records.size(), 1);
    EXPECT_EQ(first.records[0].toJson(), second.records[0].toJson());
    EXPECT_EQ(first.records[0].transcript.toJson(), running.transcript.toJson());
    // Segment 1 is in both places with different words. The record wins, otherwise a crash at the
    // wrong moment would undo the user's correction.
    EXPECT_EQ(first.records[0].transcript.segments().at(1).displayText(),
              QStringLiteral("Corrected words."));
}

// A crash while an entry was written leaves the end of the journal cut off.
struct TornCase {
    std::string name;
    std::function<QByteArray(const QByteArray &journal)> tear;
    // The segments expected straight after the tear. The test adds segment 3 to them for the
    // listing after the next append.
    QList<QUuid> listed;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// beside the one the fixture already has.
class TornJournal : public SessionJournalTest, public testing::WithParamInterface<TornCase> { };

TEST_P(TornJournal, isListedWithoutItsTornEndWhichIsReportedAndMendedBeforeTheNextAppend)
{
    save(*repository, running);
    // The journal now has four entries: the record it begins with and segments 0, 1 and 2.
    hear(0, 3);
    const QString path = journalPath(folder(), running.id);
    ASSERT_TRUE(writeBytes(path, GetParam().tear(fileBytes(path))));

    const SessionListing listing = list();
    ASSERT_EQ(listing.records.size(), 1);
    EXPECT_EQ(segmentIds(listing.records[0]), GetParam().listed);
    // However the end was torn, it counts as one entry, because nothing after the tear can be told
    // apart.
    EXPECT_EQ(listing.skippedEntries, 1);
    EXPECT_EQ(listing.skipped, 0);

    // The next run of the app finds the journal as the crash left it.
    repository.reset();
    // The first repository is gone before this one opens, so the end of the journal has to be
    // found from the file and not from memory.
    auto reopened = openOrFail(owner);
    ASSERT_TRUE(reopened);
    hear(*reopened, running, 3);
    const SessionListing after = list(*reopened);
    ASSERT_EQ(after.records.size(), 1);
    // A segment lost in the tear stays lost even though the running record holds it: with the last
    // entry cut, the result is 0, 1 and 3. An append writes the segment it is given and does not
    // fill gaps.
    EXPECT_EQ(segmentIds(after.records[0]), GetParam().listed + idsOf({ 3 }));
    // The torn end was cut away before the new entry was written. Left in place, it would stand
    // before segment 3 and keep the reader from reaching it.
    EXPECT_EQ(after.skippedEntries, 0);
}

// The first two cases lose segment 2. The third adds four 0xff bytes after whole entries, so
// segments 0 to 2 all stay and only the impossible length is reported.
INSTANTIATE_TEST_SUITE_P(
    Cases, TornJournal,
    testing::Values(
        TornCase { "cutInsideTheLastEntry",
                   [](const QByteArray &journal) { return journal.chopped(5); }, idsOf({ 0, 1 }) },
        TornCase { "cutInsideTheLengthOfTheLastEntry",
                   [](const QByteArray &journal) {
                       // Builds the journal again without its last entry, then adds the first 2
                       // bytes of that entry as it stands in the file, which lie within its
                       // length.
                       const QList<QByteArray> entries = journalEntries(journal);
                       return journalBytes(entries.first(entries.size() - 1))
                           + journalBytes({ entries.last() }).left(2);
                   },
                   idsOf({ 0, 1 }) },
        TornCase { "aLengthNoEntryCanHave",
                   [](const QByteArray &journal) { return journal + QByteArray(4, '\xff'); },
                   idsOf({ 0, 1, 2 }) }),
    [](const testing::TestParamInfo<TornCase> &info) { return info.param.name; });

// Entries are numbered in their journal; whatever moves, drops or swaps them
// is refused entry by entry while the rest still counts. Entry 0 is the
// record, entry n the segment heard (n - 1)th.
struct TamperCase {
    std::string name;
    // Edits the entries of the running record's journal in place. The second argument offers the
    // entries of another record's journal for cases that mix the two.
    std::function<void(QList<QByteArray> &entries, const QList<QByteArray> &otherRecords)> tamper;
    QList<QUuid> listed;
    int skippedEntries;
};

class TamperedJournal : public SessionJournalTest,
                        public testing::WithParamInterface<TamperCase> { };

TEST_P(TamperedJournal, refusesTheAlteredEntries)
{
    // Started 60 seconds before now, later than the running record, which puts it first in the
    // listing.
    SessionRecord other(QStringLiteral("Other"), QStringLiteral("live"), now.addSecs(-60));
    save(*repository, other);
    save(*repository, running);
    for (int index = 0; index < 4; ++index) {
        hear(*repository, running, index);
        // Indexes from 100 on keep the other record's segments apart, so one that slipped into the
        // wrong record would show by its id.
        hear(*repository, other, 100 + index);
    }
    const QString path = journalPath(folder(), running.id);
    QList<QByteArray> entries = journalEntries(fileBytes(path));
    // The record at the start and four segments.
    ASSERT_EQ(entries.size(), 5);
    GetParam().tamper(entries, journalEntries(fileBytes(journalPath(folder(), other.id))));
    // The entries are framed anew after the change, so their lengths are right and the reader gets
    // through the file. What refuses an entry is its own content or its place, not broken framing.
    ASSERT_TRUE(writeBytes(path, journalBytes(entries)));

    const SessionListing listing = list();
    ASSERT_EQ(listing.records.size(), 2);
    // The newest record comes first, so the running one is second.
    const SessionRecord &listed = listing.records[1];
    EXPECT_EQ(listed.id, running.id);
    EXPECT_EQ(segmentIds(listed), GetParam().listed);
    EXPECT_EQ(listing.skippedEntries, GetParam().skippedEntries);
    // Damage in one journal must not reach the record of another.
    EXPECT_EQ(segmentIds(listing.records[0]), idsOf({ 100, 101, 102, 103 }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TamperedJournal,
    testing::Values(TamperCase { "aFlippedByte",
                                 [](QList<QByteArray> &entries, const QList<QByteArray> &) {
                                     // Entry 2 holds segment 1, so that one is missing and the
                                     // entries after it still count.
                                     entries[2][20] = char(entries[2][20] ^ 0x01);
                                 },
                                 idsOf({ 0, 2, 3 }), 1 },
                    TamperCase { "twoEntriesSwapped",
                                 [](QList<QByteArray> &entries, const QList<QByteArray> &) {
                                     // Entries 1 and 2 each stand at a place that is not theirs,
                                     // so segments 0 and 1 are refused. Entries 3 and 4 have not
                                     // moved.
                                     entries.swapItemsAt(1, 2);
                                 },
                                 idsOf({ 2, 3 }), 2 },
                    TamperCase { "anEntryDropped",
                                 [](QList<QByteArray> &entries, const QList<QByteArray> &) {
                                     // With entry 2 gone, entries 3 and 4 move up to places 2 and
                                     // 3 and are refused, which leaves segment 0. The count is 2
                                     // for the entries refused; the one removed is not there to be
                                     // counted.
                                     entries.removeAt(2);
                                 },
                                 idsOf({ 0 }), 2 },
                    TamperCase { "anEntryOfAnotherRecordsJournal",
                                 [](QList<QByteArray> &entries, const QList<QByteArray> &others) {
                                     // This entry has the right number, 2, but comes from another
                                     // record, so the number alone is not enough to be accepted.
                                     // Segment 101 must not show up here.
                                     entries[2] = others[2];
                                 },
                                 idsOf({ 0, 2, 3 }), 1 }),
    [](const testing::TestParamInfo<TamperCase> &info) { return info.param.name; });

TEST_F(SessionJournalTest, aJournalWithoutItsRecordIsListedAsAnInterruptedRecord)
{
    // The start's full save never reached the disk.
    hear(0, 3);
    // Makes sure that appending did not create the record file, or the test would not reach the
    // case it is about.
    ASSERT_FALSE(QFileInfo::exists(sessionPath(folder(), running.id)));

    const SessionListing listing = list();
    ASSERT_EQ(listing.records.size(), 1);
    const SessionRecord &recovered = listing.records[0];
    // Everything from here on comes from the record at the start of the journal together with the
    // segments after it.
    EXPECT_EQ(recovered.id, running.id);
    EXPECT_EQ(recovered.title, QStringLiteral("Platform interview \u00B7 Interrupted"));
    EXPECT_TRUE(recovered.interrupted);
    EXPECT_EQ(recovered.startedAt, running.startedAt);
    EXPECT_EQ(recovered.mode, running.mode);
    // The duration is that of the last segment, index 2, and not the one the journal began with.
    EXPECT_EQ(recovered.duration, 2);
    EXPECT_EQ(recovered.transcript.toJson(), running.transcript.toJson());
    EXPECT_EQ(listing.skipped, 0);

    // Saved back from the library, it becomes an ordinary record file.
    save(*repository, recovered);
    // The journal may go only now, when the record file holds what it held.
    EXPECT_TRUE(journalsOnDisk().isEmpty());
    const SessionListing after = list();
    ASSERT_EQ(after.records.size(), 1);
    // The suffix is not added a second time: the recovered title already ends with it when it is
    // saved and listed again.
    EXPECT_EQ(after.records[0].toJson(), recovered.toJson());
}

TEST_F(SessionJournalTest, aJournalCutOffInItsFirstAppendIsNoRecordButASkippedEntry)
{
    // A first append without a record file writes the record and the segment, so cutting at 40
    // bytes leaves neither whole.
    hear(0, 1);
    const QString path = journalPath(folder(), running.id);
    // Cut inside the record that begins the journal.
    ASSERT_TRUE(writeBytes(path, fileBytes(path).left(40)));

    const SessionListing listing = list();
    // Without the record at its start a journal has no title or start time to list. It still must
    // not vanish silently, so it is reported as an entry, not as a record file.
    EXPECT_TRUE(listing.records.isEmpty());
    EXPECT_EQ(listing.skipped, 0);
    EXPECT_EQ(listing.skippedEntries, 1);
}

TEST_F(SessionJournalTest, aRecordFileThatCannotBeReadIsNotReplacedByItsJournal)
{
    save(*repository, running);
    hear(0, 2);
    const QString record = sessionPath(folder(), running.id);
    QByteArray damaged = fileBytes(record);
    // A single bit in the record file; the journal beside it stays whole.
    damaged[30] = char(damaged[30] ^ 0x01);
    ASSERT_TRUE(writeBytes(record, damaged));

    const SessionListing listing = list();
    // The journal begins with a record and could be listed by itself. Doing so would pass off a
    // partial record as the real one and invite a save over the damaged file.
    EXPECT_TRUE(listing.records.isEmpty());
    EXPECT_EQ(listing.skipped, 1);
    EXPECT_EQ(fileBytes(record), damaged);
    // Both files stay, so nothing is lost should the record become readable again.
    EXPECT_TRUE(QFileInfo::exists(journalPath(folder(), running.id)));
}

TEST_F(SessionJournalTest, retentionDeletionAndDeleteAllLeaveNoJournalBehind)
{
    // 31 days old, one more than the 30 the listing keeps. This one has both a record file and a
    // journal.
    SessionRecord expired(QStringLiteral("Expired"), QStringLiteral("live"), now.addDays(-31));
    save(*repository, expired);
    hear(*repository, expired, 0);
    // Expired as well but with a journal alone, so retention has to find the age in the journal
    // itself.
    SessionRecord expiredOrphan(QStringLiteral("Expired orphan"), QStringLiteral("live"),
                                now.addDays(-40));
    hear(*repository, expiredOrphan, 1);
    // Young enough to be kept, so its files can go only through the explicit deletion below.
    SessionRecord deleted(QStringLiteral("Deleted"), QStringLiteral("live"), now.addDays(-1));
    save(*repository, deleted);
    hear(*repository, deleted, 2);
    hear(3, 4);
    // One journal for each of the four records; the running one was not saved in full either.
    ASSERT_EQ(journalsOnDisk().size(), 4);

    ASSERT_TRUE(QCoro::waitFor(repository->deleteRecord(deleted.id)).has_value());
    // Listing is also what applies the retention, so the two expired journals disappear in this
    // call.
    const SessionListing listing = list();
    ASSERT_EQ(listing.records.size(), 1);
    EXPECT_EQ(listing.records[0].id, running.id);
    EXPECT_EQ(journalsOnDisk(),
              QStringList { QFileInfo(journalPath(folder(), running.id)).fileName() });
    EXPECT_FALSE(QFileInfo::exists(sessionPath(folder(), expired.id)));

    ASSERT_TRUE(QCoro::waitFor(repository->deleteAll()).has_value());
    EXPECT_FALSE(QFileInfo::exists(folder()));
    // Stands for a segment that arrives after the user deleted everything. It is refused, where
    // creating the folder again would bring back part of what was deleted.
    const auto appended = QCoro::waitFor(repository->appendSegment(running, finalSegment(9)));
    ASSERT_FALSE(appended.has_value());
    EXPECT_EQ(appended.error().kind, StoreErrorKind::noSuchFile);
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

// The running record's details between full saves: its title, notes,
// suggestions and listening time kept as journal entries, and what listing
// makes of them.
class JournalDetails;

struct DetailsCase {
    std::string name;
    // A function taking the fixture by reference, so each row can write its own sequence of saves
    // and appends; the forward declaration above is enough for that.
    std::function<void(JournalDetails &test)> session;
    // What the listed record must show.
    QString title;
    double duration;
    QList<QUuid> listed;
    // Counts entries as seen after the reopen, so a torn end mended within the row is not
    // included.
    int skippedEntries;
};

// The helpers are public because the rows are lambdas outside the class and could not reach the
// protected members.
class JournalDetails : public SessionJournalTest, public testing::WithParamInterface<DetailsCase> {
public:
    void keepDetails(SessionRepository &store, const SessionRecord &record)
    {
        const auto kept = QCoro::waitFor(store.appendDetails(record));
        ASSERT_TRUE(kept.has_value()) << kept.error().description.toStdString();
    }
    void keepDetails() { keepDetails(*repository, running); }
    // Changes the running record in memory and writes nothing. The suggestion is made from the
    // title, so a listing that took the title from one save and the suggestions from another would
    // be noticed.
    void rename(const QString &title, double duration)
    {
        running.title = title;
        running.savedSuggestions = QStringList { QStringLiteral("Answer for ") + title };
        running.duration = duration;
    }
    using SessionJournalTest::hear;
    using SessionJournalTest::save;
    SessionRecord &record() { return running; }
    // Gives the pointer itself by reference, since reopen puts a new repository into it.
    std::unique_ptr<SessionRepository> &store() { return repository; }
    QString journal() const { return journalPath(folder(), running.id); }
    // The next run of the app, finding the folder as this one left it.
    void reopen()
    {
        repository.reset();
        repository = openOrFail(owner);
        ASSERT_TRUE(repository);
    }
};

TEST_P(JournalDetails, areListedWhenNewerThanTheLastFullSave)
{
    const DetailsCase &row = GetParam();
    row.session(*this);
    // An ASSERT inside a row leaves just its lambda, so the test has to stop here by itself before
    // it compares half-made data.
    ASSERT_FALSE(HasFatalFailure());
    // Listing through a fresh repository, so the result rests on the files and not on what the old
    // one remembered.
    reopen();
    const SessionListing listing = list();
    ASSERT_EQ(listing.records.size(), 1);
    const SessionRecord &listed = listing.records[0];
    EXPECT_EQ(listed.id, running.id);
    EXPECT_EQ(listed.title, row.title);
    EXPECT_EQ(listed.savedSuggestions,
              QStringList { QStringLiteral("Answer for ") + row.title.section(u' ', 0, 1) });
    EXPECT_DOUBLE_EQ(listed.duration, row.duration);
    EXPECT_EQ(segmentIds(listed), row.listed);
    EXPECT_EQ(listing.skippedEntries, row.skippedEntries);
    EXPECT_EQ(listing.skipped, 0);

    // Saved in full, the record holds it all and the journal goes.
    SessionRecord whole = listed;
    save(*repository, whole);
    EXPECT_TRUE(journalsOnDisk().isEmpty());
    const SessionListing after = list();
    ASSERT_EQ(after.records.size(), 1);
    // The full save must write out what the replay put together; a detail that lived only in the
    // journal would be lost here.
    EXPECT_EQ(after.records[0].toJson(), listed.toJson());
}

const QString interrupted = QStringLiteral(" \u00B7 Interrupted");

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalDetails,
    testing::Values(
        DetailsCase { "aRenameAndAnAnswerAfterTheFullSave",
                      [](JournalDetails &test) {
                          test.rename(QStringLiteral("First title"), 1);
                          test.save(*test.store(), test.record());
                          test.hear(0, 3);
                          test.rename(QStringLiteral("Second title"), 10);
                          test.keepDetails();
                          // These two appends set the running duration back to 3 and 4, yet 10 is
                          // expected: an entry with a smaller listening time does not take back a
                          // greater one.
                          test.hear(3, 5);
                      },
                      QStringLiteral("Second title") + interrupted, 10, idsOf({ 0, 1, 2, 3, 4 }),
                      0 },
        DetailsCase { "listeningTimeAloneAfterTheDetails",
                      [](JournalDetails &test) {
                          test.rename(QStringLiteral("First title"), 1);
                          test.save(*test.store(), test.record());
                          test.rename(QStringLiteral("Second title"), 10);
                          test.keepDetails();
                          // Measured after the details were written once, so what is added from
                          // here on is the cost of a change in time alone.
                          const qint64 before = QFileInfo(test.journal()).size();
                          test.record().duration = 20;
                          test.keepDetails();
                          const qint64 timeEntry = QFileInfo(test.journal()).size() - before;
                          test.record().duration = 30;
                          test.keepDetails();
                          // The details are not written again while they
                          // stay the same.
                          EXPECT_LT(timeEntry, 100);
                          // Two entries of the same size, which shows that the second one did not
                          // repeat the title and suggestions either. The listing then takes the
                          // last time, 30.
                          EXPECT_EQ(QFileInfo(test.journal()).size() - before, 2 * timeEntry);
                      },
                      QStringLiteral("Second title") + interrupted,
                      30,
                      {},
                      0 },
        DetailsCase { "detailsWithoutTheRecordFile",
                      [](JournalDetails &test) {
                          // The start's full save never reached the disk.
                          test.rename(QStringLiteral("Second title"), 10);
                          // With no record file, this first append has to begin the journal with
                          // the record, or the later entries would have nothing to apply to.
                          test.keepDetails();
                          test.hear(0, 2);
                          test.record().duration = 40;
                          test.keepDetails();
                      },
                      QStringLiteral("Second title") + interrupted, 40, idsOf({ 0, 1 }), 0 },
        DetailsCase { "detailsLeftBehindByAFullSaveThatCameLater",
                      [](JournalDetails &test) {
                          test.rename(QStringLiteral("First title"), 1);
                          test.save(*test.store(), test.record());
                          test.rename(QStringLiteral("Stale title"), 10);
                          test.keepDetails();
                          test.hear(0, 2);
                          // Copied while it still holds the stale title; the save below removes
                          // the file.
                          const QByteArray journal = fileBytes(test.journal());
                          test.rename(QStringLiteral("Second title"), 20);
                          // The record is saved at 20 and the journal's details are from 10, so
                          // the older details must lose, while its segments 0 and 1 are already in
                          // the record.
                          test.save(*test.store(), test.record());
                          // As if the process died between writing the
                          // record and dropping the journal.
                          ASSERT_TRUE(writeBytes(test.journal(), journal));
                      },
                      QStringLiteral("Second title") + interrupted, 20, idsOf({ 0, 1 }), 0 },
        DetailsCase { "aChangeAtTheListeningTimeOfTheFullSave",
                      [](JournalDetails &test) {
                          // A pause saved the record in full; right after the
                          // resume the listening time has not moved yet.
                          test.rename(QStringLiteral("First title"), 10);
                          // The record and the details after it have the same time, 10. Comparing
                          // times alone and keeping the record on a tie would lose the rename.
                          test.save(*test.store(), test.record());
                          test.rename(QStringLiteral("Second title"), 10);
                          test.keepDetails();
                      },
                      QStringLiteral("Second title") + interrupted,
                      10,
                      {},
                      0 },
        DetailsCase { "aChangeAtTheListeningTimeOfAFullSaveThatKeptSegments",
                      [](JournalDetails &test) {
                          // Heard without a full save before, so these segments are in the journal
                          // and nowhere else on disk.
                          test.hear(0, 2);
                          test.rename(QStringLiteral("First title"), 10);
                          // A save that lacks the journal's segments keeps
                          // them in a journal that begins with the save.
                          SessionRecord withoutThem = test.record();
                          // An empty transcript makes the save lack segments 0 and 1. Dropping the
                          // journal then would destroy their last copy.
                          withoutThem.transcript = Transcript();
                          test.save(*test.store(), withoutThem);
                          test.rename(QStringLiteral("Second title"), 10);
                          // The rename comes at the time of the save, 10, and goes into the
                          // journal that the save began, so it counts as newer than the save.
                          test.keepDetails();
                      },
                      QStringLiteral("Second title") + interrupted, 10, idsOf({ 0, 1 }), 0 },
        DetailsCase { "detailsLeftBehindAtTheListeningTimeOfAFullSaveThatCameLater",
                      [](JournalDetails &test) {
                          test.rename(QStringLiteral("First title"), 1);
                          test.save(*test.store(), test.record());
                          // Stale title, later title and full save all carry the time 10, so the
                          // time cannot decide between them. The order in the journal does: the
                          // last details are those of the save.
                          test.rename(QStringLiteral("Stale title"), 10);
                          test.keepDetails();
                          test.hear(0, 2);
                          test.rename(QStringLiteral("Second title"), 10);
                          // The journal as the full save leaves it before it
                          // writes the record: ending with the save's details.
                          test.keepDetails();
                          // Copied with the stale details first and the save's own last. Put back
                          // over the finished save, it replays to the same title the record has.
                          const QByteArray journal = fileBytes(test.journal());
                          test.save(*test.store(), test.record());
                          // As if the process died between writing the
                          // record and dropping the journal.
                          ASSERT_TRUE(writeBytes(test.journal(), journal));
                      },
                      QStringLiteral("Second title") + interrupted, 10, idsOf({ 0, 1 }), 0 },
        DetailsCase { "aTornDetailsEntryMendedByTheNextAppend",
                      [](JournalDetails &test) {
                          test.rename(QStringLiteral("First title"), 1);
                          test.save(*test.store(), test.record());
                          test.rename(QStringLiteral("Second title"), 10);
                          test.keepDetails();
                          // The details of this entry must not appear: neither the title nor the
                          // time of 20 was written whole.
                          test.rename(QStringLiteral("Torn title"), 20);
                          test.keepDetails();
                          ASSERT_TRUE(
                              writeBytes(test.journal(), fileBytes(test.journal()).chopped(5)));
                          // The next run goes on where the crash left it.
                          test.reopen();
                          // Mends the end before it appends, so no skipped entry is left to
                          // report. The title in memory is still the torn one, but a segment entry
                          // does not carry it, and the last whole details win.
                          test.hear(0, 1);
                      },
                      QStringLiteral("Second title") + interrupted, 10, idsOf({ 0 }), 0 }),
    [](const testing::TestParamInfo<DetailsCase> &info) { return info.param.name; });

TEST_F(SessionJournalTest, aFolderHoldingOnlyJournalsStillKeepsANewKeyFromBeingMade)
{
    // No full save, so the journal is the one file of the owner that needs the key.
    hear(0, 1);
    repository.reset();
    ASSERT_TRUE(QCoro::waitFor(keychain.remove(keyAccount(owner))).has_value());

    const auto reopened = open(owner);
    ASSERT_FALSE(reopened.has_value());
    // A new key could not open the journal that is already there. The open therefore fails with an
    // error of its own instead of starting afresh over data it cannot read.
    EXPECT_EQ(reopened.error().kind, StoreErrorKind::missingKey);
    // The refused open must not leave a key behind either, or the next one would find it and take
    // it for the right one.
    EXPECT_FALSE(storedKey(owner).has_value());
}

} // namespace

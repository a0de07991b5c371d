// A store on a disk that fills up.

#include "JournalTestSupport.h"
#include "SmallDisk.h"

#include <optional>

namespace {

const QString owner = QStringLiteral("local-device");
// The records are made with this time and list() asks with the same one, so the outcome doesn't
// depend on the day the test runs.
const QDateTime now = utc(2026, 6, 1, 12, 0, 0);

class FullDiskTest : public StoreTest {
protected:
    void SetUp() override { mountOrSkip(disk, root.path()); }

    // The base teardown runs while the disk is still mounted; unmounting first would take the
    // files away from under it.
    void TearDown() override
    {
        StoreTest::TearDown();
        disk->unmount();
    }

    // A segment too long to fit in what is left of the journal's last page.
    static TranscriptSegment longSegment(int index)
    {
        // Everything but the text equals finalSegment(index), id included. The length matters
        // because a short entry could still fit in space the journal already has and succeed on a
        // full disk.
        TranscriptSegment segment = finalSegment(index);
        segment.text = QString(8000, u'w');
        return segment;
    }

    // A failed listing is recorded without ending the test, since a fatal assertion can't return a
    // value. The empty listing returned instead then stops the caller at its check of
    // records.size().
    SessionListing list(SessionRepository &repository)
    {
        auto listing = QCoro::waitFor(repository.list(now, 30));
        if (!listing) {
            ADD_FAILURE() << "list failed: " << listing.error().description.toStdString();
            return {};
        }
        return std::move(*listing);
    }

    std::optional<SmallDisk> disk;
};

TEST_F(FullDiskTest, failedWritesKeepWhatWasSavedSayTheDiskIsFullAndSucceedOnceThereIsRoom)
{
    auto repository = openOrFail(owner);
    ASSERT_TRUE(repository);
    const QString folder = folderOf(owner);
    SessionRecord running(QStringLiteral("Long call"), QStringLiteral("live"), now);
    running.interrupted = true;
    for (int index = 0; index < 4; ++index)
        ASSERT_TRUE(running.transcript.merge(finalSegment(index)).has_value());
    ASSERT_TRUE(QCoro::waitFor(repository->save(running)).has_value());
    ASSERT_TRUE(running.transcript.merge(finalSegment(4)).has_value());
    ASSERT_TRUE(QCoro::waitFor(repository->appendSegment(running, finalSegment(4))).has_value());
    // Both files are read before the disk fills, to be compared byte for byte after the failed
    // writes.
    const QByteArray savedRecord = fileBytes(sessionPath(folder, running.id));
    const QByteArray journal = fileBytes(journalPath(folder, running.id));

    disk->fill();
    // Merging touches memory alone, so it succeeds: the running record now has six segments, 0 to
    // 5, while the disk holds five.
    ASSERT_TRUE(running.transcript.merge(longSegment(5)).has_value());
    const auto appended = QCoro::waitFor(repository->appendSegment(running, longSegment(5)));
    ASSERT_FALSE(appended.has_value());
    EXPECT_EQ(appended.error().kind, StoreErrorKind::diskFull);
    EXPECT_TRUE(appended.error().description.startsWith(QStringLiteral("The disk is full")))
        << appended.error().description.toStdString();
    const auto saved = QCoro::waitFor(repository->save(running));
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind, StoreErrorKind::diskFull);
    EXPECT_TRUE(saved.error().description.startsWith(QStringLiteral("The disk is full")))
        << saved.error().description.toStdString();

    // Nothing on disk was lost or left half-written.
    EXPECT_EQ(fileBytes(sessionPath(folder, running.id)), savedRecord);
    EXPECT_EQ(fileBytes(journalPath(folder, running.id)), journal);
    const SessionListing whileFull = list(*repository);
    ASSERT_EQ(whileFull.records.size(), 1);
    // Four segments came with the save and one with the append, 4 + 1 = 5; the long segment must
    // not show up.
    EXPECT_EQ(segmentIds(whileFull.records[0]).size(), 5);
    EXPECT_EQ(whileFull.skippedEntries, 0);

    // The next save point writes the whole record, the failed segment with it,
    // and appends go on where they left off.
    disk->free();
    ASSERT_TRUE(QCoro::waitFor(repository->save(running)).has_value());
    ASSERT_TRUE(running.transcript.merge(finalSegment(6)).has_value());
    ASSERT_TRUE(QCoro::waitFor(repository->appendSegment(running, finalSegment(6))).has_value());
    const SessionListing after = list(*repository);
    ASSERT_EQ(after.records.size(), 1);
    // Comparing the JSON covers the text and order of the segments as well as their ids: 0 to 4,
    // the long 5, then 6.
    EXPECT_EQ(after.records[0].transcript.toJson(), running.transcript.toJson());
    EXPECT_EQ(after.skippedEntries, 0);
}

// Unlike the test above, no whole save follows the failures, so the next append has to work on the
// journal just as they left it.
TEST_F(FullDiskTest, aFailedAppendIntoAJournalLeavesItWholeForTheNextAppend)
{
    auto repository = openOrFail(owner);
    ASSERT_TRUE(repository);
    SessionRecord running(QStringLiteral("Long call"), QStringLiteral("live"), now);
    running.interrupted = true;
    ASSERT_TRUE(QCoro::waitFor(repository->save(running)).has_value());
    for (int index = 0; index < 3; ++index) {
        ASSERT_TRUE(running.transcript.merge(finalSegment(index)).has_value());
        ASSERT_TRUE(
            QCoro::waitFor(repository->appendSegment(running, finalSegment(index))).has_value());
    }

    disk->fill();
    for (int index = 3; index < 6; ++index) {
        // The long segments are not merged into the running record, so they are not expected in
        // the listing. Failing three times in a row also checks that each attempt starts from an
        // intact journal.
        ASSERT_FALSE(
            QCoro::waitFor(repository->appendSegment(running, longSegment(index))).has_value());
    }
    disk->free();
    ASSERT_TRUE(running.transcript.merge(finalSegment(6)).has_value());
    ASSERT_TRUE(QCoro::waitFor(repository->appendSegment(running, finalSegment(6))).has_value());

    const SessionListing listing = list(*repository);
    ASSERT_EQ(listing.records.size(), 1);
    // Segments 0, 1, 2 and 6 are expected. Entries are found by their length prefix, so bytes left
    // by a failed append would be read as the start of an entry and could hide segment 6 behind
    // them.
    EXPECT_EQ(listing.records[0].transcript.toJson(), running.transcript.toJson());
    EXPECT_EQ(listing.skippedEntries, 0) << "a failed append left part of an entry behind";
}

} // namespace

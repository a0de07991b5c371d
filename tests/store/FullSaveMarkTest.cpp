// The mark a whole save leaves in the running record's journal before it
// writes the record: replayed over the record that save wrote (the process
// died before the journal was dropped), the journal gives back that record's
// details, or newer ones kept after the save, never older ones kept at the
// same listening time.

#include "JournalTestSupport.h"

#include "store/SessionJournal.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

const QString owner = QStringLiteral("local-device");

// A journal over a folder of the test's own, and the running record's
// details as the session changes them.
struct MarkRun {
    MarkRun() : journal(std::make_unique<SessionJournal>(owner, folder.path(), key())) { }

    static ContentKey key() { return ContentKey::fromBytes(QByteArray(32, 'k')).value(); }

    SessionRecord named(const QString &title, double duration) const
    {
        SessionRecord changed = record;
        changed.title = title;
        changed.savedSuggestions = QStringList { QStringLiteral("Answer for ") + title };
        changed.duration = duration;
        return changed;
    }
    void keep(const QString &title, double duration)
    {
        ASSERT_TRUE(journal->appendDetails(named(title, duration)).has_value());
    }
    void hear(int index, double duration)
    {
        const TranscriptSegment segment = finalSegment(index);
        ASSERT_TRUE(record.transcript.merge(segment).has_value());
        ASSERT_TRUE(journal->append(named(record.title, duration), segment).has_value());
    }
    // The whole save up to writing the record, which is then `saved`.
    void markSave(const QString &title, double duration)
    {
        saved = named(title, duration);
        ASSERT_TRUE(journal->markFullSave(saved).has_value());
    }
    // The next run of the app.
    void reopen() { journal = std::make_unique<SessionJournal>(owner, folder.path(), key()); }
    QString path() const { return journalPath(folder.path(), record.id); }

    QTemporaryDir folder;
    std::unique_ptr<SessionJournal> journal;
    SessionRecord record { QStringLiteral("Platform interview"), QStringLiteral("live"),
                           QDateTime::currentDateTimeUtc() };
    SessionRecord saved;
};

struct MarkCase {
    std::string name;
    std::function<void(MarkRun &)> run;
    // The title the record shows once its journal is replayed over it.
    QString title;
};

void PrintTo(const MarkCase &row, std::ostream *out)
{
    *out << row.name;
}

class FullSaveMark : public testing::TestWithParam<MarkCase> { };

TEST_P(FullSaveMark, letsReplayTellTheSavedDetailsFromOlderOnes)
{
    MarkRun run;
    GetParam().run(run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // As if the process died between writing the record and dropping the
    // journal.
    run.reopen();
    const auto contents = run.journal->read(run.record.id);
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->skipped, 0);
    SessionRecord replayed = run.saved;
    contents->replayInto(replayed);
    EXPECT_EQ(replayed.title, GetParam().title);
    EXPECT_EQ(replayed.savedSuggestions,
              QStringList { QStringLiteral("Answer for ") + GetParam().title });
    EXPECT_EQ(segmentIds(replayed), segmentIds(run.record));
}

INSTANTIATE_TEST_SUITE_P(
    Journal, FullSaveMark,
    testing::Values(MarkCase { "olderDetailsAtTheListeningTimeOfTheSave",
                               [](MarkRun &run) {
                                   run.keep(QStringLiteral("Stale title"), 10);
                                   run.hear(0, 10);
                                   run.markSave(QStringLiteral("Saved title"), 10);
                               },
                               QStringLiteral("Saved title") },
                    MarkCase { "detailsKeptAfterTheSaveAtItsListeningTime",
                               [](MarkRun &run) {
                                   run.keep(QStringLiteral("Stale title"), 10);
                                   run.markSave(QStringLiteral("Saved title"), 10);
                                   run.keep(QStringLiteral("Newer title"), 10);
                                   run.hear(1, 10);
                               },
                               QStringLiteral("Newer title") },
                    MarkCase { "aSaveInTheNextRunOfAJournalItDidNotWrite",
                               [](MarkRun &run) {
                                   run.keep(QStringLiteral("Stale title"), 10);
                                   run.hear(0, 10);
                                   run.reopen();
                                   run.markSave(QStringLiteral("Saved title"), 10);
                               },
                               QStringLiteral("Saved title") }),
    [](const testing::TestParamInfo<MarkCase> &info) { return info.param.name; });

TEST(FullSaveMark, isWrittenOnlyWhereTheJournalLacksTheSavedDetails)
{
    MarkRun run;
    // No journal: nothing to mark, and no journal begun for it.
    run.markSave(QStringLiteral("Saved title"), 10);
    EXPECT_FALSE(QFileInfo::exists(run.path()));

    run.keep(QStringLiteral("Saved title"), 10);
    const qint64 size = QFileInfo(run.path()).size();
    run.markSave(QStringLiteral("Saved title"), 10);
    EXPECT_EQ(QFileInfo(run.path()).size(), size) << "a journal ending with the details grew";
    run.markSave(QStringLiteral("Saved title"), 20);
    EXPECT_EQ(QFileInfo(run.path()).size(), size) << "the listening time alone is the record's own";
}

} // namespace

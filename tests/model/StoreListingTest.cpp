// What the store could not read reaches the library's line: record files
// kept untouched on disk, and journal entries left out of their records.

#include "ModelFixture.h"

#include "EventLoopWaits.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    std::string name;
    // The first count is for record files and the second for journal entries, so { 3, 2 } means
    // three records and two entries.
    UnreadCounts unread;
    std::optional<QString> english;
    std::optional<QString> arabic;
};

QString island(int count)
{
    // U+2066 and U+2069 open and close a left-to-right isolate, which keeps the number from
    // disturbing the right-to-left sentence around it. They are part of the expected text, so the
    // comparison fails without them.
    return QChar(0x2066) + QString::number(count) + QChar(0x2069);
}

TEST(StoreListing, TheLibrarySaysHowManySessionsAndEntriesCouldNotBeRead)
{
    // A count of one has its own wording in both languages. With both kinds unread, the sentence
    // about records comes first and a space joins the two.
    const std::vector<Row> rows {
        { "everything read", {}, std::nullopt, std::nullopt },
        { "one damaged record",
          { 1, 0 },
          QStringLiteral("1 saved session could not be read. Its file is kept as it is."),
          QStringLiteral("تعذّرت قراءة جلسة محفوظة واحدة. يبقى ملفها كما هو.") },
        { "one skipped journal entry",
          { 0, 1 },
          QStringLiteral("1 transcript entry could not be read and is left out."),
          QStringLiteral("تعذّرت قراءة مقطع واحد من التفريغ، فتُرك جانبًا.") },
        { "several of both",
          { 3, 2 },
          QStringLiteral("3 saved sessions could not be read. Their files are kept as they are. "
                         "2 transcript entries could not be read and are left out."),
          QStringLiteral("تعذّرت قراءة %1 من الجلسات المحفوظة. تبقى ملفاتها كما هي. تعذّرت قراءة "
                         "%2 من مقاطع التفريغ، فتُركت جانبًا.")
              .arg(island(3), island(2)) },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ModelFixture fixture;
        auto contents = std::make_shared<FakeStoreContents>();
        // The readable record gives the wait below something to see, even in the row where nothing
        // is unread.
        contents->records = { SessionRecord(QStringLiteral("Readable"), QStringLiteral("live"),
                                            QDateTime::currentDateTimeUtc()) };
        contents->unread = row.unread;
        // Has to be in place before the model is made, so that the model finds these contents when
        // it loads its library.
        fixture.services.stores[QStringLiteral("local-device")] = contents;
        auto model = fixture.makeModel();
        // The records arrive through the event loop. Checking the counts earlier would read a
        // library that is not loaded yet.
        ASSERT_TRUE(settle([&] { return !model->records().isEmpty(); }));
        EXPECT_EQ(model->unreadStored(), row.unread);
        EXPECT_EQ(model->libraryNotice(), row.english);
        // The notice follows the language at the time it is read, so the same model gives the
        // Arabic line with no new loading.
        model->setLocale(QStringLiteral("ar"));
        EXPECT_EQ(model->libraryNotice(), row.arabic);
    }
}

} // namespace

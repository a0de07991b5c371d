// The store as the app opens it: through ProductionServices, with the real
// keyring, so what is tested here is the path every save of the app takes.

#include "JournalTestSupport.h"

#include "shell/ProductionServices.h"

#include "async/SystemClock.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString owner = QStringLiteral("local-device");

// The app's data folder points into the test's folder while it lives.
class DataHome {
public:
    // The old value is read in the initializer list, before the body overwrites the variable; read
    // any later, it would be the test's own path and the destructor could not restore it.
    explicit DataHome(const QString &path) : m_old(qgetenv("XDG_DATA_HOME"))
    {
        // The test mode of the test main points the data folder elsewhere.
        QStandardPaths::setTestModeEnabled(false);
        qputenv("XDG_DATA_HOME", QFile::encodeName(path));
    }
    ~DataHome()
    {
        QStandardPaths::setTestModeEnabled(true);
        // An unset variable and an empty one both read as an empty array, so both end up unset
        // here.
        if (m_old.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_old);
    }
    // A copy would restore the environment a second time, possibly while another DataHome still
    // relies on its own value.
    DataHome(const DataHome &) = delete;
    DataHome &operator=(const DataHome &) = delete;

private:
    QByteArray m_old;
};

class ProductionStoreTest : public StoreTest {
protected:
    ProductionStoreTest()
        : settings(root.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat),
          services(clock, keychain, settings)
    {
    }

    // Returns null after recording a failure, so each test has to assert the pointer before it
    // uses the store.
    std::unique_ptr<SessionStorePort> openStore()
    {
        // The services come in as a parameter rather than a capture: a coroutine copies its
        // parameters into its frame, while captures stay in the lambda object. The lambda turns a
        // failed open into an empty optional, as ASSERT macros, which use a plain return, cannot
        // stand in a coroutine.
        auto opening = [](ProductionServices *services) -> QCoro::Task<std::optional<OpenedStore>> {
            auto task = services->openStore(owner);
            auto opened = co_await std::move(task);
            if (!opened) {
                ADD_FAILURE() << "open failed: " << opened.error().toStdString();
                co_return std::nullopt;
            }
            co_return std::move(*opened);
        };
        auto opened = QCoro::waitFor(opening(&services));
        return opened ? std::move(opened->store) : nullptr;
    }

    // Must stay above services. Members are built in the order they are declared, so the data
    // folder is redirected before the services exist, and they are destroyed in reverse, so the
    // services are gone before the folder is put back.
    DataHome home { root.path() };
    SystemClock clock;
    QSettings settings;
    // Declared after the clock and the settings because its constructor takes both.
    ProductionServices services;
};

TEST_F(ProductionStoreTest, finalsGoIntoTheJournalAndLeaveTheSavedRecordUntouched)
{
    const std::unique_ptr<SessionStorePort> store = openStore();
    ASSERT_TRUE(store);
    SessionRecord running(QStringLiteral("Call"), QStringLiteral("live"),
                          QDateTime::currentDateTimeUtc());
    running.interrupted = true;
    ASSERT_TRUE(QCoro::waitFor(store->save(running)).has_value());
    const QString folder = folderOf(owner);
    const QString record = sessionPath(folder, running.id);
    const QByteArray saved = fileBytes(record);
    ASSERT_FALSE(saved.isEmpty()) << "the store did not write into the app's data folder";
    // Kept besides the bytes so that a rewrite giving identical content would show as well.
    const QDateTime savedAt = QFileInfo(record).lastModified();

    constexpr int finals = 12;
    for (int index = 0; index < finals; ++index) {
        // The segment is merged into the running record first, which makes that record the
        // expected result of the listing. The duration grows with it, from 1 to 12.
        ASSERT_TRUE(running.transcript.merge(finalSegment(index)).has_value());
        running.duration = index + 1;
        ASSERT_TRUE(QCoro::waitFor(store->appendSegment(running, finalSegment(index))).has_value());
    }

    EXPECT_EQ(fileBytes(record), saved) << "a final rewrote the whole record";
    EXPECT_EQ(QFileInfo(record).lastModified(), savedAt);
    EXPECT_TRUE(QFileInfo::exists(journalPath(folder, running.id)));
    // 30 is the number of days a record is kept, and this one started just now, so retention does
    // not touch it.
    const auto listed = QCoro::waitFor(store->list(QDateTime::currentDateTimeUtc(), 30));
    ASSERT_TRUE(listed.has_value()) << listed.error().toStdString();
    ASSERT_EQ(listed->records.size(), 1);
    EXPECT_EQ(segmentIds(listed->records.first()), segmentIds(running));
    // Both counts are zero: a journal of finals is replayed into its record and is not taken for
    // an unreadable file.
    EXPECT_EQ(listed->unread, UnreadCounts {});
    EXPECT_TRUE(QCoro::waitFor(store->deleteAll()).has_value());
}

TEST_F(ProductionStoreTest, theListingCountsWhatItCouldNotRead)
{
    const std::unique_ptr<SessionStorePort> store = openStore();
    ASSERT_TRUE(store);
    const QString folder = folderOf(owner);
    SessionRecord kept(QStringLiteral("Kept"), QStringLiteral("live"),
                       QDateTime::currentDateTimeUtc());
    SessionRecord damaged(QStringLiteral("Damaged"), QStringLiteral("live"),
                          QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(QCoro::waitFor(store->save(kept)).has_value());
    ASSERT_TRUE(QCoro::waitFor(store->save(damaged)).has_value());
    ASSERT_TRUE(QCoro::waitFor(store->appendSegment(kept, finalSegment(0))).has_value());
    ASSERT_TRUE(QCoro::waitFor(store->appendSegment(kept, finalSegment(1))).has_value());
    const QString damagedPath = sessionPath(folder, damaged.id);
    QByteArray bytes = fileBytes(damagedPath);
    // One flipped bit is enough wherever it falls, because the authentication covers the whole
    // file; the middle is just a place that exists for any length.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x40);
    ASSERT_TRUE(writeBytes(damagedPath, bytes));
    // The last journal entry, cut short as by a crash in the middle of it.
    const QString journal = journalPath(folder, kept.id);
    const QByteArray entries = fileBytes(journal);
    // Losing 3 bytes tears the entry of segment 1 and leaves the entries before it whole, so the
    // record is still listed and one entry is reported.
    ASSERT_TRUE(writeBytes(journal, entries.first(entries.size() - 3)));

    const auto listed = QCoro::waitFor(store->list(QDateTime::currentDateTimeUtc(), 30));
    ASSERT_TRUE(listed.has_value()) << listed.error().toStdString();
    ASSERT_EQ(listed->records.size(), 1);
    EXPECT_EQ(listed->records.first().id, kept.id);
    // One record file and one journal entry were unreadable. The two are counted apart, since a
    // torn entry costs a segment but not the record.
    EXPECT_EQ(listed->unread, (UnreadCounts { 1, 1 }));
    // Listing may count a damaged file but must not delete, mend or replace it, as it may be the
    // last copy the user has.
    EXPECT_EQ(fileBytes(damagedPath), bytes) << "the unreadable file was touched";
    EXPECT_TRUE(QCoro::waitFor(store->deleteAll()).has_value());
}

} // namespace

/*
 * Exercises the StoreFolder functions directly on temporary folders, checking both the returned
 * result and what is left on disk. The fixture clears the umask around each test, so the
 * permission bits seen by modeOf are those the code asked for. One test also gives up root's right
 * to pass over folder permissions for the length of a single call. Together the tests fix which
 * absences count as success, such as a missing file to remove, and which are errors, such as a
 * missing folder to list, write into or remove.
 */
#include "store/StoreFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Takes from this thread the power to read and search any folder, which root
// holds and these tests run as, so a folder's mode counts as it does for a
// user; the thread gets it back afterwards.
class WithoutReadOverride {
public:
    // Reads the thread's capabilities and clears two bits in a copy of the first word, leaving the
    // saved set as it was. Only the effective set is lowered: the permitted one keeps both rights,
    // which is what allows the destructor to raise them again. If either call fails, m_lowered
    // stays false and nothing has changed.
    WithoutReadOverride()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // This version of the interface splits the capabilities over two 32-bit words, so two
        // structures are needed although both bits lie in the first.
        __user_cap_data_struct lowered[2] = { m_saved[0], m_saved[1] };
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutReadOverride()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutReadOverride(const WithoutReadOverride &) = delete;
    WithoutReadOverride &operator=(const WithoutReadOverride &) = delete;

private:
    // The zeroed process id in the header means the calling thread.
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;
};

// Gives 0 when the path cannot be examined, so a missing folder fails a comparison with 0700. The
// mask drops the file type: a folder's 040700 becomes 0700.
mode_t modeOf(const QString &path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_mode & 07777;
}

// Runs with a permissive umask, so only what the code sets explicitly counts.
class StoreFolderTest : public testing::Test {
protected:
    // The umask belongs to the whole process, so the old value is kept and put back after each
    // test.
    void SetUp() override { m_oldMask = ::umask(0); }
    void TearDown() override { ::umask(m_oldMask); }

    QTemporaryDir m_root;

private:
    mode_t m_oldMask = 0;
};

TEST_F(StoreFolderTest, createsEveryMissingFolderOwnerOnly)
{
    const QString store = m_root.filePath(QStringLiteral("share/Tesrano/abc"));
    ASSERT_TRUE(StoreFolder::create(store).has_value());
    // The folders in between are checked too: a private store below a parent open to everyone
    // would not meet the rule.
    for (const QString &folder : { m_root.filePath(QStringLiteral("share")),
                                   m_root.filePath(QStringLiteral("share/Tesrano")), store })
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
}

TEST_F(StoreFolderTest, acceptsAnExistingFolderAsItIs)
{
    const QString store = m_root.filePath(QStringLiteral("store"));
    ASSERT_TRUE(QDir().mkdir(store));
    ::chmod(QFile::encodeName(store).constData(), 0750);
    ASSERT_TRUE(StoreFolder::create(store).has_value());
    // Create sets the mode only on folders it makes; one that already exists keeps its 0750 and is
    // not tightened.
    EXPECT_EQ(modeOf(store), 0750u);
}

TEST_F(StoreFolderTest, refusesAFileInPlaceOfTheFolder)
{
    const QString store = m_root.filePath(QStringLiteral("store"));
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto created = StoreFolder::create(store);
    ASSERT_FALSE(created.has_value());
    EXPECT_EQ(created.error().kind, StoreErrorKind::fileSystem);
}

TEST_F(StoreFolderTest, anExistingFolderThatCannotBeReadIsNamedAsSuch)
{
    struct Case {
        const char *name;
        // The folder made unreadable, below the root; the store is data/store.
        const char *lockedFolder;
    };
    for (const Case &row :
         { Case { "the store folder", "data/store" }, Case { "a folder above it", "data" } }) {
        SCOPED_TRACE(row.name);
        // Each row gets its own root, so the folder locked in one row cannot affect the next.
        QTemporaryDir root;
        const QString store = root.filePath(QStringLiteral("data/store"));
        const QString locked = root.filePath(QString::fromLatin1(row.lockedFolder));
        ASSERT_TRUE(StoreFolder::create(store).has_value());
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
        // Declared outside the block so that the result outlives the lowered rights. Its default
        // state is success, so the assertion below can pass only through the call.
        std::expected<void, StoreError> created;
        {
            const WithoutReadOverride asAUser;
            created = StoreFolder::create(store);
        }
        ::chmod(QFile::encodeName(locked).constData(), 0700);
        // Checked only after the mode is back at 0700, since a failed assertion leaves the test
        // and the temporary folder must still be removable.
        ASSERT_FALSE(created.has_value());
        EXPECT_EQ(created.error().kind, StoreErrorKind::fileSystem);
        // The message has to name the folder that is locked, not the one asked for. In the second
        // row that is "data", although the call was made for "data/store", which cannot even be
        // looked up from outside.
        const QString expected
            = QStringLiteral("The folder %1 exists but cannot be read").arg(locked);
        EXPECT_TRUE(created.error().description.startsWith(expected))
            << created.error().description.toStdString();
        EXPECT_TRUE(QFileInfo(store).isDir());
    }
}

TEST_F(StoreFolderTest, writesOwnerOnlyFilesAndReplacesWholeFiles)
{
    const QString path = m_root.filePath(QStringLiteral("a.session"));
    // The first content is far longer than the second, so remains of the 5000 bytes would show if
    // the file were overwritten in place without being cut.
    ASSERT_TRUE(StoreFolder::writeAtomically(path, QByteArray(5000, 'a')).has_value());
    EXPECT_EQ(modeOf(path), 0600u);
    // An older copy that others could read does not pass its mode on.
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(StoreFolder::writeAtomically(path, QByteArrayLiteral("new")).has_value());
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(StoreFolder::read(path).value(), QByteArrayLiteral("new"));
    // Nothing is left beside the file.
    EXPECT_EQ(StoreFolder::entries(m_root.path()).value(),
              QStringList { QStringLiteral("a.session") });
}

TEST_F(StoreFolderTest, writingIntoAMissingFolderFailsAndLeavesNothing)
{
    // The parent "gone" does not exist. Writing reports this and does not create it; making
    // folders is left to create.
    const QString path = m_root.filePath(QStringLiteral("gone/a.session"));
    const auto written = StoreFolder::writeAtomically(path, QByteArrayLiteral("x"));
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, StoreErrorKind::fileSystem);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(StoreFolderTest, listsHiddenEntriesButNotDotEntries)
{
    for (const QString &name : { QStringLiteral(".session"), QStringLiteral("b.session") })
        ASSERT_TRUE(StoreFolder::writeAtomically(m_root.filePath(name), {}).has_value());
    ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("sub")));
    // Sorted here because the test does not depend on the order in which entries come back.
    // Subfolders are listed along with files, so callers have to filter by name or type
    // themselves.
    QStringList names = StoreFolder::entries(m_root.path()).value();
    names.sort();
    EXPECT_EQ(names,
              (QStringList { QStringLiteral(".session"), QStringLiteral("b.session"),
                             QStringLiteral("sub") }));
    // A missing folder is an error and not an empty list, so a caller can tell the two apart.
    EXPECT_FALSE(StoreFolder::entries(m_root.filePath(QStringLiteral("missing"))).has_value());
}

TEST_F(StoreFolderTest, removingAMissingFileSucceedsButAMissingTreeFails)
{
    const QString path = m_root.filePath(QStringLiteral("a.session"));
    EXPECT_TRUE(StoreFolder::removeFileIfPresent(path).has_value());
    ASSERT_TRUE(StoreFolder::writeAtomically(path, QByteArrayLiteral("x")).has_value());
    EXPECT_TRUE(StoreFolder::removeFileIfPresent(path).has_value());
    EXPECT_FALSE(QFileInfo::exists(path));

    const QString tree = m_root.filePath(QStringLiteral("tree"));
    // Makes a nested folder, so the removal has to descend into the tree; a plain rmdir would fail
    // on it.
    ASSERT_TRUE(StoreFolder::create(tree + QStringLiteral("/inner")).has_value());
    EXPECT_TRUE(StoreFolder::removeTree(tree).has_value());
    EXPECT_FALSE(QFileInfo::exists(tree));
    // Unlike a single file, a tree that is already gone is reported as an error.
    const auto again = StoreFolder::removeTree(tree);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().kind, StoreErrorKind::fileSystem);
}

} // namespace

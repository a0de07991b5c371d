// The crash test: a child process runs a session that appends final segments
// and the record's details and reports each append that returned; it is
// killed with SIGKILL at a random point, and every reported segment, and the
// details last reported, must then be in the store.

#include "BuildPaths.h"
#include "JournalTestSupport.h"

#include "UuidText.h"

#include <QProcess>
#include <QSet>
#include <QThread>

#include <random>

namespace {

const QString owner = QStringLiteral("local-device");
constexpr int runs = 10;
// Bounds every wait for the child, so a hung child fails the test instead of
// stalling it.
constexpr int waitMilliseconds = 20'000;

class JournalKillTest : public StoreTest { };

// Reads whole lines the child has written so far: segment ids, and the
// number of the latest details kept.
void takeLines(QProcess &child, QList<QUuid> &reported, int &details)
{
    while (child.canReadLine()) {
        const QString line = QString::fromLatin1(child.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("details "))) {
            details = line.mid(8).toInt();
            continue;
        }
        const auto id = uuidFromText(line);
        ASSERT_TRUE(id.has_value()) << "unexpected line from the child: " << line.toStdString();
        reported.append(*id);
    }
}

TEST_F(JournalKillTest, noSegmentWhoseAppendReturnedIsLostWhenTheProcessIsKilled)
{
    // The key exists before the child looks for it; the test removes it after.
    ASSERT_TRUE(openOrFail(owner));
    std::random_device device;
    for (int run = 0; run < runs; ++run) {
        const unsigned seed = device();
        SCOPED_TRACE(testing::Message() << "run " << run << ", seed " << seed);
        std::mt19937 random(seed);
        const int killAfter = std::uniform_int_distribution(1, 120)(random);
        const int extraMicroseconds = std::uniform_int_distribution(0, 4000)(random);
        const QUuid id = QUuid::createUuid();

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            build_paths::journalWriter(),
            { root.filePath(QStringLiteral("Tesrano")), keychain.service(), owner, uuidText(id) });
        ASSERT_TRUE(child.waitForStarted(waitMilliseconds));
        QList<QUuid> reported;
        int details = -1;
        while (reported.size() < killAfter && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(waitMilliseconds))
                break;
            takeLines(child, reported, details);
        }
        ASSERT_GE(reported.size(), killAfter) << "the child stopped reporting early";
        QThread::usleep(extraMicroseconds);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(waitMilliseconds));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
        // Lines written before the kill are still in the pipe.
        child.setReadChannel(QProcess::StandardOutput);
        takeLines(child, reported, details);

        auto repository = openOrFail(owner);
        ASSERT_TRUE(repository);
        const auto listing = QCoro::waitFor(repository->list(QDateTime::currentDateTimeUtc(), 30));
        ASSERT_TRUE(listing.has_value()) << listing.error().description.toStdString();
        const auto record = std::ranges::find_if(
            listing->records, [&](const SessionRecord &stored) { return stored.id == id; });
        ASSERT_NE(record, listing->records.end()) << "the killed session's record is gone";
        const QList<QUuid> stored = segmentIds(*record);
        const QSet<QUuid> kept(stored.cbegin(), stored.cend());
        int lost = 0;
        for (const QUuid &segment : std::as_const(reported))
            lost += kept.contains(segment) ? 0 : 1;
        EXPECT_EQ(lost, 0) << "of " << reported.size() << " reported segments";
        // The title names the index of the details it came with; a later full
        // save holds them too.
        const QString title = record->title.section(u' ', 2, 2);
        if (details >= 0) {
            EXPECT_GE(title.toInt(), details) << record->title.toStdString();
            EXPECT_GE(record->duration, details + 0.5);
        }
        EXPECT_LE(listing->skippedEntries, 1) << "more than the one entry a kill can tear";
        EXPECT_EQ(listing->skipped, 0);
    }
}

} // namespace

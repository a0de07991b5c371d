// The single-instance channel over a real local socket. A later start runs
// on its own thread here, as it would in its own process, since handing over
// blocks until the running instance confirms.

#include "shell/InstanceChannel.h"
#include "shell/InstanceMessage.h"

#include "CaseName.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Drives the channel by which a second start of the app finds the first and passes its links on.
// Each fixture test gets a private runtime folder and a random channel name, so it cannot meet a
// real instance or another test. The running instance lives on the test's thread, whose event loop
// must turn for it to answer; a start that needs an answer therefore goes through onOtherThread().
// Raw sockets play a crashed or a stopped instance, and the later tests check which links a
// message may carry and which messages are refused.
class InstanceChannelTest : public ::testing::Test {
protected:
    // The variable must point at the private folder before a test calls path() or claim(), since
    // the socket's place follows from it.
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid());
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }

    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime); }

    // Dereferences without a check, so the runtime folder must be set; the test that empties the
    // variable does not call it.
    QString path() const { return *InstanceChannel::socketPath(name); }

    // Runs `work` on a thread of its own while this thread's event loop runs.
    template<typename Work> static void onOtherThread(Work work)
    {
        std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
        thread->start();
        QElapsedTimer timer;
        timer.start();
        // The work may block until this thread replies, so a plain wait() here would leave both
        // sides waiting for each other. Events are turned in short slices instead, for ten seconds
        // at the longest.
        while (!thread->isFinished() && timer.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Once wait() has returned true, the caller may read what the work wrote to captured
        // variables without a lock.
        ASSERT_TRUE(thread->wait(1000));
    }

    // Turns the event loop for the whole time given. It serves checks that nothing arrives, where
    // there is no event to wait for.
    static void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    QTemporaryDir runtime;
    QByteArray savedRuntime;
    QString name = QStringLiteral("tesrano-test-") + QUuid::createUuid().toString(QUuid::Id128);
};

struct HandOverCase {
    const char *name;
    // An empty list is a start without links, which still has to reach the running instance.
    QStringList urls;
};

// Test names show the row's name rather than its bytes.
void PrintTo(const HandOverCase &row, std::ostream *out)
{
    *out << row.name;
}

class InstanceHandOverTest : public InstanceChannelTest,
                             public ::testing::WithParamInterface<HandOverCase> { };

} // namespace

TEST_P(InstanceHandOverTest, laterStartHandsItsUrlsToTheRunningOne)
{
    InstanceChannel running(name);
    ASSERT_EQ(running.claim({}).role, InstanceRole::primary);
    QList<QStringList> received;
    // Connected before the later start exists, so no delivery is missed. A list of lists keeps
    // deliveries apart: one signal with two links differs from two signals with one link each.
    QObject::connect(&running, &InstanceChannel::urlsReceived,
                     [&](const QStringList &urls) { received.append(urls); });

    // Begins as primary, so a claim that never ran cannot pass for a handover.
    InstanceChannel::Claim later { InstanceRole::primary, {} };
    const QStringList urls = GetParam().urls;
    // The channel is built inside the work, so that it belongs to the thread that uses it.
    onOtherThread([&] { later = InstanceChannel(name).claim(urls); });

    EXPECT_EQ(later.role, InstanceRole::handedOff) << later.problem.toStdString();
    // One delivery is due even for the row without links, where the single entry is an empty list.
    // Stopping here also keeps first() off an empty list.
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first(), urls);
}

// The rows guard against decoding or re-encoding on the way: %20 and %C3%A9 must stay escaped,
// while the raw \xc3\xa9, one character in two UTF-8 bytes, must come back as that character.
INSTANTIATE_TEST_SUITE_P(
    Starts, InstanceHandOverTest,
    ::testing::Values(
        HandOverCase { "plain_start_hands_over_nothing", {} },
        HandOverCase {
            "callback_url_arrives_unchanged",
            { QStringLiteral("com.tesrano.desktop:/auth/callback?code=a%20b&state=%C3%A9") } },
        HandOverCase { "several_urls_keep_their_order",
                       { QStringLiteral("com.tesrano.desktop:/auth/start?email=ad%40example.com"),
                         QStringLiteral("com.tesrano.desktop:/auth/callback"),
                         QString::fromUtf8("com.tesrano.desktop:/auth/start?email=\xc3\xa9") } }),
    CaseName());

TEST_F(InstanceChannelTest, socketIsReachableByItsUserOnly)
{
    InstanceChannel running(name);
    ASSERT_EQ(running.claim({}).role, InstanceRole::primary);
    struct stat status { };
    ASSERT_EQ(::stat(path().toLocal8Bit().constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // The mask 077 picks the permission bits of group and others: mode 0700 gives 0 and passes,
    // mode 0755 gives 055 and fails.
    EXPECT_EQ(status.st_mode & 077, 0u);
}

TEST_F(InstanceChannelTest, socketLeftByACrashedRunIsTakenOver)
{
    const QByteArray file = path().toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Zeroed first, because strncpy below copies at most one byte less than the array holds and
    // leaves the last byte to end the path.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, file.constData(), sizeof(address.sun_path) - 1);
    // Binding creates the socket file, and closing the descriptor does not remove it. As listen()
    // is never called, the file stays with nobody behind it, like after a crash.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);

    InstanceChannel running(name);
    EXPECT_EQ(running.claim({}).role, InstanceRole::primary);
}

TEST_F(InstanceChannelTest, withoutARuntimeDirectoryThereIsNoChannel)
{
    // Replaces the folder that SetUp() put in place; TearDown() still restores the value from
    // before the test.
    qputenv("XDG_RUNTIME_DIR", QByteArray());
    InstanceChannel running(name);
    const auto claim = running.claim({});
    EXPECT_EQ(claim.role, InstanceRole::alone);
    EXPECT_FALSE(claim.problem.isEmpty());
}

// Runtime folders that are set and exist, but where no start can make its
// lock: each names the folder it points XDG_RUNTIME_DIR at.
struct UnwritableRuntimeCase {
    const char *name;
    // Receives the test's private folder and returns the path to use, or an empty string if the
    // folder could not be prepared, which fails the test before any claim.
    std::function<QString(const QString &scratch)> folder;
};

void PrintTo(const UnwritableRuntimeCase &row, std::ostream *out)
{
    *out << row.name;
}

class InstanceUnwritableRuntimeTest : public InstanceChannelTest,
                                      public ::testing::WithParamInterface<UnwritableRuntimeCase> {
};

// No other start can be under way where none can claim, so the start runs
// alone, as without a runtime folder, and says what failed.
TEST_P(InstanceUnwritableRuntimeTest, startRunsAloneAndSaysWhatFailed)
{
    const QString folder = GetParam().folder(runtime.path());
    ASSERT_FALSE(folder.isEmpty());
    // Root writes in a folder whatever its permissions say.
    if (QFile probe(folder + QStringLiteral("/probe")); probe.open(QIODevice::NewOnly)) {
        // NewOnly has created the file, so it is removed before the test is skipped.
        probe.remove();
        GTEST_SKIP() << "this user may write in the folder all the same";
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));

    // The time limit below tells a start that gives up at once from one that keeps retrying a lock
    // it can never make.
    QElapsedTimer timer;
    timer.start();
    InstanceChannel start(name);
    const auto claim = start.claim({});
    EXPECT_EQ(claim.role, InstanceRole::alone) << claim.problem.toStdString();
    EXPECT_TRUE(claim.problem.contains(folder)) << claim.problem.toStdString();
    // Failing to create the lock must not be reported as another start holding it.
    EXPECT_FALSE(claim.problem.contains(QStringLiteral("Another start")));
    EXPECT_LT(timer.elapsed(), 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InstanceUnwritableRuntimeTest,
    ::testing::Values(
        UnwritableRuntimeCase { "read_only_folder",
                                [](const QString &scratch) {
                                    const QString folder = scratch + QStringLiteral("/read-only");
                                    // Read and execute let the owner list and enter the folder but
                                    // not create files in it. The permissions can only be set once
                                    // the folder exists.
                                    if (!QDir().mkdir(folder)
                                        || !QFile::setPermissions(
                                            folder, QFile::ReadOwner | QFile::ExeOwner))
                                        return QString();
                                    return folder;
                                } },
        // Not even root may make a file here.
        UnwritableRuntimeCase { "kernel_folder",
                                [](const QString &) { return QStringLiteral("/proc"); } },
        UnwritableRuntimeCase { "file_in_place_of_the_folder",
                                [](const QString &scratch) {
                                    // Opening it for writing creates a regular file. No path can
                                    // continue below a file, so creating the lock fails there for
                                    // root too.
                                    QFile file(scratch + QStringLiteral("/not-a-folder"));
                                    if (!file.open(QIODevice::WriteOnly))
                                        return QString();
                                    return file.fileName();
                                } }),
    CaseName());

TEST_F(InstanceChannelTest, anInstanceThatDoesNotAnswerTurnsTheStartAwayAndGetsNothing)
{
    // A running instance that is stopped: its socket listens, the system
    // queues the connection, and nobody takes it.
    const QByteArray file = path().toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, file.constData(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // With a backlog, the system completes a connection before accept() is called. The later start
    // therefore connects and then waits for an answer that does not come.
    ASSERT_EQ(::listen(fd, 4), 0);

    QElapsedTimer timer;
    timer.start();
    // This claim may block the test's own thread, since no event loop is needed to answer it.
    InstanceChannel later(name);
    const auto claim = later.claim({ QStringLiteral("com.tesrano.desktop:/auth/start") });
    EXPECT_EQ(claim.role, InstanceRole::turnedAway);
    EXPECT_FALSE(claim.problem.isEmpty());
    // The start has to give up by itself after the handover timeout; the 2000 ms on top leave room
    // for a slow machine.
    EXPECT_LT(timer.elapsed(), InstanceChannel::handOverTimeoutMs + 2000);

    // Running again, the instance finds the start gone without a word: the
    // link it gave up on never arrives.
    const int peer = ::accept(fd, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char byte = 0;
    // Zero means the stream ended with no byte before it. Bytes sent before the start closed its
    // end would still be readable here, so this shows that the link was never written.
    EXPECT_EQ(::read(peer, &byte, 1), 0);
    ::close(peer);
    ::close(fd);
}

TEST(InstanceMessageFit, linksThatCannotTravelAreDroppedInOrder)
{
    const QString link = QStringLiteral("com.tesrano.desktop:/auth/start");
    const QString huge = link + QString(InstanceMessage::maximumBytes, QLatin1Char('a'));
    const QString broken = link + QStringLiteral("\nsecond");
    // Of the five entries, the empty one is neither carried nor reported as dropped, and the
    // repeated link is carried twice.
    const InstanceMessage::Fit fit = InstanceMessage::fit({ link, huge, QString(), broken, link });
    EXPECT_EQ(fit.carried, (QStringList { link, link }));
    EXPECT_EQ(
        fit.dropped,
        (QList<InstanceMessage::Dropped> { { huge, InstanceMessage::DropReason::tooLong },
                                           { broken, InstanceMessage::DropReason::lineBreak } }));
    // The limit holds for the encoded message, with whatever the encoding adds to the links.
    EXPECT_LE(InstanceMessage::encode(fit.carried).size(), InstanceMessage::maximumBytes);

    // Links that fit one by one but not all together: the first ones travel.
    const QString half = link + QString(InstanceMessage::maximumBytes / 2, QLatin1Char('b'));
    // Each link is half the maximum plus 31 characters, so one fits and two exceed it by at least
    // 62 bytes. The second is then reported as too long, although it would fit alone.
    const InstanceMessage::Fit halves = InstanceMessage::fit({ half, half });
    EXPECT_EQ(halves.carried, QStringList { half });
    EXPECT_EQ(halves.dropped,
              (QList<InstanceMessage::Dropped> { { half, InstanceMessage::DropReason::tooLong } }));
}

TEST(InstanceMessageFit, eachDroppedLinkIsToldWhyWithoutTheLinkItself)
{
    const QString link = QStringLiteral("com.tesrano.desktop:/auth/callback?code=secret-code");
    struct Row {
        const char *name;
        QString url;
        QString said;
        // Text that belongs to the other drop reason, so a notice that named both reasons would
        // fail.
        QString neverSaid;
    };
    // The link's own 51 bytes come on top of a filling that already has the maximum length. The
    // expected notice gives the size of the whole link in UTF-8 bytes.
    const QString huge = link + QString(InstanceMessage::maximumBytes, QLatin1Char('a'));
    const std::vector<Row> rows {
        { "line feed", link + QStringLiteral("\nsecond"), QStringLiteral("line break"),
          QStringLiteral("KiB") },
        { "carriage return", link + QStringLiteral("\rsecond"), QStringLiteral("line break"),
          QStringLiteral("KiB") },
        { "too long", huge,
          QStringLiteral("a link of %1 bytes was dropped: a start hands over at most 64 KiB")
              .arg(huge.toUtf8().size()),
          QStringLiteral("line break") },
    };
    for (const Row &row : rows) {
        const InstanceMessage::Fit fit = InstanceMessage::fit({ row.url });
        ASSERT_EQ(fit.dropped.size(), 1) << row.name;
        const QString said = InstanceMessage::dropNotice(fit.dropped.front());
        EXPECT_TRUE(said.contains(row.said)) << row.name << ": " << said.toStdString();
        EXPECT_FALSE(said.contains(row.neverSaid)) << row.name << ": " << said.toStdString();
        // The notice must not repeat the link, because a callback link carries the sign-in code.
        EXPECT_FALSE(said.contains(QStringLiteral("secret-code"))) << row.name;
    }
}

TEST_F(InstanceChannelTest, badMessagesDeliverNothing)
{
    InstanceChannel running(name);
    ASSERT_EQ(running.claim({}).role, InstanceRole::primary);
    int received = 0;
    QObject::connect(&running, &InstanceChannel::urlsReceived, [&] { ++received; });
    const QString socketPath = path();
    // The first message is ten bytes over the limit and has no line end; the second is short and
    // ends in a blank line, but \xff and \xfe cannot occur in UTF-8.
    const QList<QByteArray> messages {
        QByteArray(InstanceChannel::maximumMessageBytes + 10, 'a'),
        QByteArray("com.tesrano.desktop:/auth/\xff\xfe\n\n"),
    };
    for (const QByteArray &message : messages) {
        // Stays true if the connection fails, so the test cannot pass without having sent the
        // message. The second message thus also needs the channel to be reachable after the first.
        bool answered = true;
        onOtherThread([&] {
            QLocalSocket socket;
            socket.connectToServer(socketPath);
            if (!socket.waitForConnected(1000))
                return;
            socket.write(message);
            socket.waitForBytesWritten(1000);
            answered = socket.waitForReadyRead(1000) && socket.readAll() == "ok\n";
        });
        EXPECT_FALSE(answered);
    }
    // Gives a late delivery the chance to show up before the count is checked.
    settle(100);
    EXPECT_EQ(received, 0);
}

// A session over the real store on a disk that fills up mid-session.

#include "SessionFixture.h"

#include "EventLoopWaits.h"
#include "SmallDisk.h"

#include "model/adapters/SessionStoreAdapter.h"
#include "store/SessionRepository.h"

#include <QTemporaryDir>

#include <optional>

namespace {

class FullDiskSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        disk.emplace(root.path());
        if (!disk->mounted()) {
            GTEST_SKIP() << "a small tmpfs could not be mounted here (" << disk->failure()
                         << "); the full-disk case needs one";
        }
    }

    void TearDown() override
    {
        if (!disk->mounted())
            return;
        // Takes the test's content key out of the keyring with the folder.
        const auto dropping = [](FullDiskSessionTest *self) -> QCoro::Task<bool> {
            auto opening = self->openReal(QStringLiteral("local-device"));
            auto opened = co_await std::move(opening);
            if (!opened)
                co_return false;
            auto deleting = opened->store->deleteAll();
            co_return (co_await std::move(deleting)).has_value();
        };
        EXPECT_TRUE(QCoro::waitFor(dropping(this)));
        disk->unmount();
    }

    QCoro::Task<std::expected<OpenedStore, QString>> openReal(QString owner)
    {
        auto opening = SessionRepository::open(owner, keychain, root.path());
        auto opened = co_await std::move(opening);
        if (!opened)
            co_return std::unexpected(opened.error().description);
        co_return OpenedStore(std::make_unique<SessionStoreAdapter>(std::move(*opened)));
    }

    // The records a store opened anew finds.
    QList<SessionRecord> stored()
    {
        const auto listing = [](FullDiskSessionTest *self) -> QCoro::Task<QList<SessionRecord>> {
            auto opening = self->openReal(QStringLiteral("local-device"));
            auto opened = co_await std::move(opening);
            if (!opened)
                co_return {};
            auto listing = opened->store->list(QDateTime::currentDateTimeUtc(), 30);
            const auto listed = co_await std::move(listing);
            co_return listed ? listed->records : QList<SessionRecord>();
        };
        return QCoro::waitFor(listing(this));
    }

    // Says one final and waits until the store had it.
    static void say(SessionFixture &fixture, SessionModel &model, const QString &text)
    {
        const qsizetype before = model.current()->transcript.finals().size();
        fixture.services.lives.back()->event(transcriptEvent(text, true));
        ASSERT_EQ(model.current()->transcript.finals().size(), before + 1);
        idle(50);
    }

    void stop(SessionFixture &fixture, SessionModel &model)
    {
        model.stop();
        ASSERT_TRUE(settle([&] {
            fixture.clock.advance(0.05);
            return model.phase() == SessionPhase::completed;
        }));
    }

    QTemporaryDir root;
    Keychain keychain { QStringLiteral("com.tesrano.tests.session.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    std::optional<SmallDisk> disk;
};

TEST_F(FullDiskSessionTest,
       aSessionStoppedOnAFullDiskIsSavedOnceThereIsRoomAndQuittingSaysWhatIsLost)
{
    SessionFixture fixture;
    fixture.services.realStore = [this](QString owner) { return openReal(owner); };
    auto model = fixture.makeSession();
    ASSERT_TRUE(settle([&] { return model->account().store() != nullptr; }, 20000));

    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    const QUuid id = model->current()->id;
    for (int index = 0; index < 3; ++index)
        say(fixture, *model, QStringLiteral("Answer %1.").arg(index));
    disk->fill();
    for (int index = 3; index < 6; ++index)
        say(fixture, *model, QString(8000, u'w') + QString::number(index));
    ASSERT_TRUE(settle([&] { return model->error().has_value(); }));
    EXPECT_TRUE(model->error()->startsWith(QStringLiteral("The disk is full")))
        << model->error()->toStdString();

    stop(fixture, *model);
    EXPECT_EQ(model->unsavedRecords(), QSet<QUuid> { id });
    EXPECT_EQ(model->statusText(), QStringLiteral("Session not saved yet"));
    ASSERT_EQ(model->records().size(), 1);
    EXPECT_EQ(model->records()[0].transcript.finals().size(), 6);

    disk->free();
    fixture.clock.advance(LiveSession::firstRetrySeconds);
    ASSERT_TRUE(settle([&] { return model->unsavedRecords().isEmpty(); }));
    EXPECT_EQ(model->statusText(), QStringLiteral("Session saved"));
    const QList<SessionRecord> saved = stored();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].id, id);
    EXPECT_EQ(saved[0].transcript.finals().size(), 6);
    EXPECT_FALSE(saved[0].interrupted);

    // A second session ends on a full disk, and the app is asked to quit.
    model->setError(std::nullopt);
    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::listening);
    say(fixture, *model, QStringLiteral("One more answer."));
    disk->fill();
    stop(fixture, *model);
    ASSERT_EQ(model->unsavedRecords().size(), 1);
    QCoro::waitFor(model->liveSession().saveBeforeQuit());
    const std::optional<QString> loss = model->liveSession().quitLoss();
    ASSERT_TRUE(loss.has_value());
    EXPECT_TRUE(loss->startsWith(QStringLiteral(
        "A session could not be saved and will be lost when Tesrano quits. The disk is full")))
        << loss->toStdString();
    disk->free();
}

} // namespace

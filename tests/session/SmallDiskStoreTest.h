#pragma once

// The real store of a session's model on a small disk that a test fills up,
// with a keyring service of the test's own.

#include "SessionFixture.h"

#include "SmallDisk.h"

#include "model/adapters/SessionStoreAdapter.h"
#include "store/SessionRepository.h"

#include <QTemporaryDir>

#include <optional>

class SmallDiskStoreTest : public testing::Test {
protected:
    void SetUp() override { mountOrSkip(disk, root.path()); }

    void TearDown() override
    {
        if (!disk->mounted())
            return;
        // Takes the test's content key out of the keyring with the folder.
        const auto dropping = [](SmallDiskStoreTest *self) -> QCoro::Task<bool> {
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

    // Opens the store of `owner` on the small disk, as the model's services
    // do.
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
        const auto listing = [](SmallDiskStoreTest *self) -> QCoro::Task<QList<SessionRecord>> {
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

    QTemporaryDir root;
    Keychain keychain { QStringLiteral("com.tesrano.tests.session.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    std::optional<SmallDisk> disk;
};

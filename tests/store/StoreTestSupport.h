/*
 * Lets a test open repositories for made-up owners and compare what is on disk and in the keyring
 * with values worked out separately. open notes each owner it is given, and TearDown removes the
 * key item of each noted owner, so a key stored by any other route is left for the test to remove.
 * openOrFail and open run the coroutines to their end, so test bodies stay plain synchronous code.
 */
#pragma once

// Shared by the store tests: a temporary data folder and a keyring service of
// the test's own, so no item or file of the app is ever touched.

#include "store/Keychain.h"
#include "store/SessionRepository.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <sys/stat.h>

// Written from the file layout, not taken from the store's code.
inline QString hashOfOwner(const QString &owner)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(owner.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A path that stat cannot reach gives 0, the same as a file with no permission bits set.
inline mode_t modeOf(const QString &path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    // Drops the file type and keeps the permission, set-id and sticky bits: a regular file's
    // 0100600 becomes 0600.
    return status.st_mode & 07777;
}

// An unreadable file and an empty one both give an empty array; a test that must tell them apart
// has to check for the file as well.
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

inline SessionRecord recordStartedAt(const QString &title, const QDateTime &startedAt)
{
    return SessionRecord(title, QStringLiteral("live"), startedAt);
}

class StoreTest : public testing::Test {
protected:
    // A new UUID for each fixture keeps tests that run at the same time out of each other's
    // keyring items.
    StoreTest()
        : keychain(QStringLiteral("com.tesrano.tests.store.")
                   + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
    }

    void TearDown() override
    {
        for (const QString &owner : std::as_const(m_owners)) {
            const auto removed = QCoro::waitFor(keychain.remove(keyAccount(owner)));
            EXPECT_TRUE(removed.has_value());
        }
    }

    static QString keyAccount(const QString &owner)
    {
        return QStringLiteral("content-key:") + hashOfOwner(owner);
    }

    QString folderOf(const QString &owner) const
    {
        return root.filePath(QStringLiteral("Tesrano/") + hashOfOwner(owner));
    }

    std::expected<SessionRepository, StoreError> open(const QString &owner)
    {
        // Noted before the attempt, so a key stored by an open that fails later is still removed;
        // the check keeps a reopened owner to one entry.
        if (!m_owners.contains(owner))
            m_owners.append(owner);
        // waitFor needs a result type with a default value; the repository has
        // none.
        const auto opening = [](QString owner, Keychain keychain, QString folder)
            -> QCoro::Task<std::optional<std::expected<SessionRepository, StoreError>>> {
            auto task = SessionRepository::open(owner, keychain, folder);
            co_return co_await task;
        };
        // The outer star takes the optional, which the coroutine fills on every normal return; the
        // expected inside may still hold an error.
        return std::move(
            *QCoro::waitFor(opening(owner, keychain, root.filePath(QStringLiteral("Tesrano")))));
    }

    // ADD_FAILURE does not end the test, so the caller has to check for null before using the
    // repository.
    std::unique_ptr<SessionRepository> openOrFail(const QString &owner)
    {
        auto repository = open(owner);
        if (!repository) {
            ADD_FAILURE() << "open failed: " << repository.error().description.toStdString();
            return nullptr;
        }
        return std::make_unique<SessionRepository>(std::move(*repository));
    }

    std::optional<QByteArray> storedKey(const QString &owner)
    {
        const auto stored = QCoro::waitFor(keychain.read(keyAccount(owner)));
        // A failed read and a read that found no item both give nullopt.
        if (!stored || !*stored)
            return std::nullopt;
        return (*stored)->bytes;
    }

    QTemporaryDir root;
    Keychain keychain;

private:
    QStringList m_owners;
};

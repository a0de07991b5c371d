#pragma once

#include "FakeBackend.h"
#include "backend/AuthService.h"
#include "backend/StoredCredential.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QUuid>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

// An AuthService against a fresh fake backend over loopback, with a keychain
// service of its own in the real Secret Service and a clock the test sets.
class AuthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.listen());
        QSettings().setValue(QStringLiteral("gateway.base"), backend.origin());
        now = QDateTime::currentDateTimeUtc();
    }

    void TearDown() override
    {
        QFile::remove(QSettings().fileName());
        for (const char *account : { "device-credential", "pending-login" })
            (void)QCoro::waitFor(keychain.remove(QString::fromLatin1(account)));
    }

    std::unique_ptr<AuthService> makeAuth(bool load = true)
    {
        auto auth = std::make_unique<AuthService>(keychain, load, [this] { return now; });
        QCoro::waitFor(auth->loaded());
        return auth;
    }

    // Signs in as a completed browser sign-in would.
    std::unique_ptr<AuthService> signedIn()
    {
        auto auth = makeAuth();
        const auto credentials = DeviceCredentials::fromJson(backend.issueCredentials());
        EXPECT_TRUE(credentials);
        const auto saved = QCoro::waitFor(auth->save(*credentials));
        EXPECT_TRUE(saved) << saved.error().description().toStdString();
        return auth;
    }

    std::optional<QByteArray> stored(const QString &account = QStringLiteral("device-credential"))
    {
        const auto value = QCoro::waitFor(keychain.read(account));
        if (!value || !*value)
            return std::nullopt;
        return (*value)->bytes;
    }

    FakeBackend backend;
    Keychain keychain { QStringLiteral("com.tesrano.tests.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    QDateTime now;
};

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

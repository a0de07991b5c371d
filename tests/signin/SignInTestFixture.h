#pragma once

#include "FakeBackend.h"
#include "async/VirtualClock.h"
#include "backend/AuthService.h"
#include "backend/BrowserSignIn.h"
#include "backend/PendingLogin.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QUuid>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// A browser sign-in against a fresh fake backend over loopback, with keychain
// items under a service of their own in the real Secret Service, a wall clock
// the test sets, a virtual clock for the browser's expiry and a browser that
// only records the pages it was asked to open.
class SignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.listen());
        QSettings().setValue(QStringLiteral("gateway.base"), backend.origin());
        QSettings().remove(QStringLiteral("gateway.authWebOrigin"));
        now = QDateTime::currentDateTimeUtc();
        newRun();
    }

    void TearDown() override
    {
        signIn.reset();
        auth.reset();
        // Lets every expiry watch end, so no waiting coroutine outlives the test.
        clock.advance(PendingLogin::lifetimeSeconds * 2);
        QSettings().remove(QStringLiteral("gateway.base"));
        for (const char *account : { "device-credential", "pending-login", "installation" })
            (void)QCoro::waitFor(keychain.remove(QString::fromLatin1(account)));
    }

    // The app as a fresh start finds it: nothing in memory, the keychain as
    // the last run left it.
    void newRun()
    {
        signIn.reset();
        auth = std::make_unique<AuthService>(keychain, false, [this] { return now; });
        auth->onAccountChange
            = [this](std::optional<QString> account) { accountChanges.append(account); };
        signIn = std::make_unique<BrowserSignIn>(*auth, clock, [this](const QUrl &page) {
            opened.append(page);
            return browserOpens;
        });
    }

    static bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10'000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Lets pending network and keychain work run for a while.
    static void settle(int ms = 300)
    {
        waitUntil([] { return false; }, ms);
    }

    // Starts a sign-in and waits until its page was opened.
    void startAndOpen(std::optional<QString> provider = std::nullopt,
                      std::optional<QString> email = std::nullopt)
    {
        const qsizetype before = opened.size();
        signIn->signIn(std::move(provider), std::move(email));
        ASSERT_TRUE(waitUntil([&] { return opened.size() > before || !auth->busy(); }));
        ASSERT_TRUE(auth->busy()) << auth->message().value_or(QString()).toStdString();
    }

    std::optional<QByteArray> stored(const QString &account)
    {
        const auto value = QCoro::waitFor(keychain.read(account));
        if (!value || !*value)
            return std::nullopt;
        return (*value)->bytes;
    }

    std::optional<PendingLogin> pending()
    {
        const auto bytes = stored(PendingLogin::account());
        if (!bytes)
            return std::nullopt;
        const auto record = PendingLogin::fromJson(*bytes);
        EXPECT_TRUE(record);
        return record ? std::optional(*record) : std::nullopt;
    }

    // The URL the browser is sent back to once the user signed in on the
    // page of the last sign-in.
    QString approvedCallback()
    {
        const auto url = backend.approveSignIn(backend.lastTransaction());
        EXPECT_TRUE(url);
        return url ? url->toString(QUrl::FullyEncoded) : QString();
    }

    int exchanges() const
    {
        return backend.count("POST", QStringLiteral("/v1/auth/desktop/exchange"));
    }

    static QString notCompleted()
    {
        return QStringLiteral("Sign-in was not completed. Restart from the app.");
    }
    static QString signedIn()
    {
        return QStringLiteral("Signed in. Select sources before starting.");
    }

    FakeBackend backend;
    Keychain keychain { QStringLiteral("com.tesrano.tests.")
                        + QUuid::createUuid().toString(QUuid::WithoutBraces) };
    VirtualClock clock;
    QDateTime now;
    bool browserOpens = true;
    QList<QUrl> opened;
    QList<std::optional<QString>> accountChanges;
    std::unique_ptr<AuthService> auth;
    std::unique_ptr<BrowserSignIn> signIn;
};

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

#pragma once

#include "AppHome.h"
#include "EventLoopWait.h"
#include "FakeBackend.h"
#include "StatusItemClient.h"
#include "StatusNotifierHost.h"

#include "backend/AuthService.h"
#include "backend/DeviceCredentials.h"
#include "store/Keychain.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

// What a benchmark of the real app stands on: a home and a keyring entry of
// its own, the stand-in backend it is signed in to, and a status-notifier
// host through whose menu the benchmark drives it, as a user would.
class SignedInApp {
public:
    SignedInApp() = default;
    SignedInApp(const SignedInApp &) = delete;
    SignedInApp &operator=(const SignedInApp &) = delete;
    ~SignedInApp()
    {
        (void)QCoro::waitFor(
            Keychain(m_keychainService).remove(QStringLiteral("device-credential")));
    }

    FakeBackend &backend() { return m_backend; }
    const FakeBackend &backend() const { return m_backend; }

    // Opens the backend and the host and signs in; says what failed.
    bool prepare()
    {
        if (m_backend.listen() && m_host->start() && signIn())
            return true;
        std::printf("no loopback port, no session bus or no sign-in\n");
        return false;
    }

    // The environment the app starts in, past the guide and the audio check.
    QProcessEnvironment environment() const
    {
        return appEnvironment(m_home, m_keychainService, m_backend.origin(), true);
    }

    // Waits for the started app's status item; says when none came.
    bool findItem()
    {
        waitFor(20, [&] { return !m_host->items().isEmpty(); });
        if (m_host->items().isEmpty()) {
            std::printf("the app shows no status item\n");
            return false;
        }
        m_item = m_host->items().value(0);
        return true;
    }

    // Clicks the item's menu entry, once the menu has it.
    bool click(const QString &label) const
    {
        bool clicked = false;
        waitFor(10, [&] { return (clicked = StatusItemClient(m_item).click(label)); });
        return clicked;
    }

private:
    bool signIn()
    {
        QSettings().setValue(QStringLiteral("gateway.base"), m_backend.origin());
        AuthService auth(Keychain(m_keychainService), false, {});
        const auto credentials = DeviceCredentials::fromJson(m_backend.issueCredentials());
        return credentials && QCoro::waitFor(auth.save(*credentials));
    }

    QTemporaryDir m_home;
    FakeBackend m_backend;
    QObject m_hostOwner;
    StatusNotifierHost *m_host = new StatusNotifierHost(&m_hostOwner);
    QString m_keychainService
        = QStringLiteral("com.tesrano.bench.") + QUuid::createUuid().toString(QUuid::Id128);
    QString m_item;
};

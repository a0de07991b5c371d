#include "CaseName.h"
#include "model/adapters/SystemSleepObserver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_37");

// Answers the observer's question for its login session, as logind does.
class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
};

void runFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

QDBusMessage signal(const QString &path, const QString &interface, const QString &name,
                    const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    return message;
}

struct SignalRow {
    std::string name;
    QDBusMessage message;
    bool reported;
    // The lock state told, if any.
    std::optional<bool> locked = std::nullopt;
};

// One private session bus stands in for both buses; the fake logind owns its
// name there on a connection of its own.
class SleepObserverTest : public testing::TestWithParam<SignalRow> { };

TEST_P(SleepObserverTest, ReportsSleepAndTellsEveryLock)
{
    const SignalRow &row = GetParam();
    QDBusConnection logind
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-logind"));
    ASSERT_TRUE(logind.isConnected()) << "needs the private bus of scripts/with-services";
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    FakeLoginManager manager;
    ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                      QDBusConnection::ExportAllSlots));

    SystemSleepObserver observer(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
    int reports = 0;
    observer.onSleepOrLock = [&] { ++reports; };
    std::optional<bool> locked;
    observer.onLockChanged = [&](bool now) { locked = now; };
    runFor(300); // the session lookup

    ASSERT_TRUE(logind.send(row.message));
    runFor(300);
    EXPECT_EQ(reports, row.reported ? 1 : 0);
    EXPECT_EQ(locked, row.locked);

    logind.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    logind.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}

const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

QVariantList activeChanged(bool active)
{
    return { sessionInterface, QVariantMap { { QStringLiteral("Active"), active } },
             QStringList() };
}

QVariantList lockedHintChanged(bool locked)
{
    return { sessionInterface, QVariantMap { { QStringLiteral("LockedHint"), locked } },
             QStringList() };
}

INSTANTIATE_TEST_SUITE_P(
    Session, SleepObserverTest,
    testing::Values(SignalRow { "going to sleep is reported",
                                signal(QStringLiteral("/org/freedesktop/login1"), managerInterface,
                                       QStringLiteral("PrepareForSleep"), { true }),
                                true },
                    SignalRow { "waking up is not",
                                signal(QStringLiteral("/org/freedesktop/login1"), managerInterface,
                                       QStringLiteral("PrepareForSleep"), { false }),
                                false },
                    SignalRow { "session lock tells the screen is locked",
                                signal(sessionPath, sessionInterface, QStringLiteral("Lock"), {}),
                                false, true },
                    SignalRow { "session unlock tells the screen is unlocked",
                                signal(sessionPath, sessionInterface, QStringLiteral("Unlock"), {}),
                                false, false },
                    SignalRow { "the locked hint tells the screen is locked",
                                signal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                                       lockedHintChanged(true)),
                                false, true },
                    SignalRow { "the locked hint cleared tells the screen is unlocked",
                                signal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                                       lockedHintChanged(false)),
                                false, false },
                    SignalRow { "another session's lock is not",
                                signal(QStringLiteral("/org/freedesktop/login1/session/_38"),
                                       sessionInterface, QStringLiteral("Lock"), {}),
                                false },
                    SignalRow { "session turning inactive is reported",
                                signal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                                       activeChanged(false)),
                                true },
                    SignalRow { "session turning active is not",
                                signal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                                       activeChanged(true)),
                                false },
                    SignalRow { "screen saver starting tells the screen is locked",
                                signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       QStringLiteral("org.freedesktop.ScreenSaver"),
                                       QStringLiteral("ActiveChanged"), { true }),
                                false, true },
                    SignalRow { "desktop screen saver starting tells the screen is locked",
                                signal(QStringLiteral("/org/gnome/ScreenSaver"),
                                       QStringLiteral("org.gnome.ScreenSaver"),
                                       QStringLiteral("ActiveChanged"), { true }),
                                false, true },
                    SignalRow { "screen saver ending tells the screen is unlocked",
                                signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                       QStringLiteral("org.freedesktop.ScreenSaver"),
                                       QStringLiteral("ActiveChanged"), { false }),
                                false, false }),
    CaseName());

} // namespace

#include "SleepObserverTest.moc"

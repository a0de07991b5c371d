#include "SystemSleepObserver.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString login = QStringLiteral("org.freedesktop.login1");
const QString manager = QStringLiteral("/org/freedesktop/login1");

} // namespace

SystemSleepObserver::SystemSleepObserver(QDBusConnection system, QDBusConnection session,
                                         QObject *parent)
    : QObject(parent)
{
    system.connect(login, manager, QStringLiteral("org.freedesktop.login1.Manager"),
                   QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    // The session's signals come from its own object, which logind names.
    QDBusMessage lookup = QDBusMessage::createMethodCall(
        login, manager, QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("GetSessionByPID"));
    lookup << quint32(QCoreApplication::applicationPid());
    auto *watcher = new QDBusPendingCallWatcher(system.asyncCall(lookup), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, system](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *call;
                if (!reply.isError())
                    watchSession(system, reply.value().path());
            });
    // Desktops name their screen saver after themselves or after freedesktop.
    for (const QString &name : { QStringLiteral("org.freedesktop.ScreenSaver"),
                                 QStringLiteral("org.gnome.ScreenSaver") }) {
        session.connect(
            QString(), QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('/')),
            name, QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
    }
}

void SystemSleepObserver::watchSession(QDBusConnection system, const QString &path)
{
    system.connect(login, path, QStringLiteral("org.freedesktop.login1.Session"),
                   QStringLiteral("Lock"), this, SLOT(sessionLocked()));
    system.connect(login, path, QStringLiteral("org.freedesktop.login1.Session"),
                   QStringLiteral("Unlock"), this, SLOT(sessionUnlocked()));
    system.connect(login, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                   QStringLiteral("PropertiesChanged"), this,
                   SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void SystemSleepObserver::prepareForSleep(bool starting)
{
    if (starting)
        report();
}

void SystemSleepObserver::sessionLocked()
{
    reportLock(true);
}

void SystemSleepObserver::sessionUnlocked()
{
    reportLock(false);
}

void SystemSleepObserver::sessionPropertiesChanged(const QString &interface,
                                                   const QVariantMap &changed, const QStringList &)
{
    const auto active = changed.constFind(QStringLiteral("Active"));
    if (interface == QStringLiteral("org.freedesktop.login1.Session")
        && active != changed.constEnd() && !active->toBool())
        report();
    const auto locked = changed.constFind(QStringLiteral("LockedHint"));
    if (interface == QStringLiteral("org.freedesktop.login1.Session")
        && locked != changed.constEnd())
        reportLock(locked->toBool());
}

void SystemSleepObserver::screenSaverActiveChanged(bool active)
{
    reportLock(active);
}

void SystemSleepObserver::report()
{
    if (onSleepOrLock)
        onSleepOrLock();
}

void SystemSleepObserver::reportLock(bool locked)
{
    if (onLockChanged)
        onLockChanged(locked);
}

/*
 * Puts a status item watcher on the session bus: start() exports the owner object and claims the
 * name, apps then register their items through the slot, and destruction withdraws both.
 */
#include "StatusNotifierHost.h"

#include <QDBusConnection>

namespace {

QString watcherName()
{
    return QStringLiteral("org.kde.StatusNotifierWatcher");
}

} // namespace

StatusNotifierHost::StatusNotifierHost(QObject *owner) : QDBusAbstractAdaptor(owner) { }

StatusNotifierHost::~StatusNotifierHost()
{
    if (!m_started)
        return;
    QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    QDBusConnection::sessionBus().unregisterService(watcherName());
}

bool StatusNotifierHost::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object comes before the name, so whoever sees the name appear can already call it.
    m_started = bus.isConnected()
        && bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), parent(),
                              QDBusConnection::ExportAdaptors)
        && bus.registerService(watcherName());
    return m_started;
}

void StatusNotifierHost::RegisterStatusNotifierItem(const QString &service)
{
    // Stored before the signal goes out, so a listener that reads the list finds the new item.
    m_items.append(service);
    emit StatusNotifierItemRegistered(service);
}

void StatusNotifierHost::RegisterStatusNotifierHost(const QString &)
{
    emit StatusNotifierHostRegistered();
}

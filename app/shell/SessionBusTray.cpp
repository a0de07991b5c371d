/*
 * Asks the session bus whether a tray host is registered: first whether the watcher's name is
 * owned, then for the watcher's property. A missing bus, an error or a timeout all count as no
 * host.
 */
#include "shell/SessionBusTray.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

// A panel that hangs is no tray: the start does not wait for it longer.
constexpr int answerTimeoutMs = 1000;

} // namespace

namespace SessionBusTray {

bool hostRegistered()
{
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks the calling thread until the reply or the timeout.
    const QDBusMessage reply = bus.call(get, QDBus::Block, answerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // Get wraps the property in a D-Bus variant, so the value is unwrapped twice; an argument of
    // another type ends as false.
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

} // namespace SessionBusTray

#include "FakeLogind.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString manager = QStringLiteral("/org/freedesktop/login1");
const QString session = QStringLiteral("/org/freedesktop/login1/session/_7");

} // namespace

FakeLogind::FakeLogind()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("tesrano-fake-logind")))
{
}

FakeLogind::~FakeLogind()
{
    if (m_started) {
        m_bus.unregisterObject(session);
        m_bus.unregisterObject(manager);
        m_bus.unregisterService(service);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("tesrano-fake-logind"));
}

bool FakeLogind::start()
{
    // The chain stops at the first failure, and m_started becomes true only when the name and both
    // objects are registered.
    m_started = m_bus.isConnected() && m_bus.registerService(service)
        && m_bus.registerObject(manager, this, QDBusConnection::ExportAllSlots)
        && m_bus.registerObject(session, &m_session, QDBusConnection::ExportAllProperties);
    return m_started;
}

QString FakeLogind::busAddress()
{
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

// The process id is ignored: every caller is given the same session.
QDBusObjectPath FakeLogind::GetSessionByPID(uint)
{
    ++m_asked;
    return QDBusObjectPath(session);
}

void FakeLogind::lock()
{
    send(QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock"), {});
}

void FakeLogind::unlock()
{
    send(QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Unlock"), {});
}

void FakeLogind::setLockedHint(bool locked)
{
    // Stored before the signal goes out, so a client that reads the property on hearing it gets
    // the new value.
    m_session.setLockedHint(locked);
    // The arguments are the interface, the changed properties with their values, and an empty list
    // of invalidated ones.
    send(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
         { QStringLiteral("org.freedesktop.login1.Session"),
           QVariantMap { { QStringLiteral("LockedHint"), locked } }, QStringList() });
}

void FakeLogind::send(const QString &interface, const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(session, interface, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

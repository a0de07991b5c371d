/*
 * Plays the desktop's screen saver over a named bus connection of its own. After start() has
 * claimed the name and exported the slots, setActive() changes the state that GetActive answers
 * with and broadcasts it.
 */
#include "FakeScreenSaver.h"

#include <QDBusMessage>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString connectionName = QStringLiteral("tesrano-fake-screensaver");

} // namespace

FakeScreenSaver::FakeScreenSaver()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
}

FakeScreenSaver::~FakeScreenSaver()
{
    if (m_started) {
        m_bus.unregisterObject(path);
        m_bus.unregisterService(service);
    }
    QDBusConnection::disconnectFromBus(connectionName);
}

bool FakeScreenSaver::start()
{
    m_started = m_bus.isConnected() && m_bus.registerService(service)
        && m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots);
    return m_started;
}

void FakeScreenSaver::setActive(bool active)
{
    // Set before the signal, so a client that asks back at once gets the same answer.
    m_active = active;
    QDBusMessage signal
        = QDBusMessage::createSignal(path, service, QStringLiteral("ActiveChanged"));
    signal << active;
    m_bus.send(signal);
}

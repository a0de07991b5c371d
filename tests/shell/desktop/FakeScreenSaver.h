#pragma once

#include <QDBusConnection>
#include <QObject>

// The desktop's screen saver on the private session bus: it owns the
// freedesktop name, answers whether it is active and says when it starts or
// ends, as a desktop's locker does.
class FakeScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    FakeScreenSaver();
    ~FakeScreenSaver() override;

    // False when the bus or the screen saver's name is not available.
    bool start();
    // Keeps the state and says it changed.
    void setActive(bool active);

public Q_SLOTS:
    bool GetActive() const { return m_active; }

private:
    QDBusConnection m_bus;
    bool m_started = false;
    bool m_active = false;
};

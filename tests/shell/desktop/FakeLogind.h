#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

// The login session's object as logind shows it: whether a locker said the
// screen is locked.
class FakeLoginSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    bool lockedHint() const { return m_lockedHint; }
    void setLockedHint(bool locked) { m_lockedHint = locked; }

private:
    bool m_lockedHint = false;
};

// logind as the app sees it on the private session bus, which the test hands
// the app as its system bus too: it names the app's login session when asked,
// answers for that session's locked hint and sends its lock signals, as
// logind does when a locker locks or unlocks the screen.
class FakeLogind final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    FakeLogind();
    ~FakeLogind() override;

    // False when the bus or logind's name is not available.
    bool start();
    // The address to give the app as its system bus.
    static QString busAddress();
    // How often an app asked for its session.
    int asked() const { return m_asked; }

    // The signals alone: the locked hint stays as it is.
    void lock();
    void unlock();
    // Keeps the hint and says it changed.
    void setLockedHint(bool locked);

public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint pid);

private:
    void send(const QString &interface, const QString &name, const QVariantList &arguments);

    QDBusConnection m_bus;
    FakeLoginSession m_session;
    bool m_started = false;
    int m_asked = 0;
};

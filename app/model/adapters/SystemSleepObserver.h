#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>

// Tells its owner when the computer is about to sleep or the user's login
// session stops being the active one: logind's PrepareForSleep and the
// session's Active property on the system bus. Waking is not reported.
// Apart from that, it tells whether the screen is locked, from the session's
// Lock, Unlock and LockedHint on the system bus and the screen saver's
// ActiveChanged on the session bus, each time one of them says so. A bus
// that is not there reports nothing.
class SystemSleepObserver final : public QObject {
    Q_OBJECT

public:
    explicit SystemSleepObserver(QDBusConnection system = QDBusConnection::systemBus(),
                                 QDBusConnection session = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);

    std::function<void()> onSleepOrLock;
    // True when the screen locks or the screen saver starts, false when it
    // unlocks or the screen saver ends.
    std::function<void(bool locked)> onLockChanged;

private Q_SLOTS:
    void prepareForSleep(bool starting);
    void sessionLocked();
    void sessionUnlocked();
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                  const QStringList &invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void watchSession(QDBusConnection system, const QString &path);
    void report();
    void reportLock(bool locked);
};

#pragma once

#include "model/ScreenLock.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <functional>

// Tells its owner when the computer is about to sleep or the user's login
// session stops being the active one: logind's PrepareForSleep and the
// session's Active property on the system bus. Waking is not reported.
// Apart from that, it tells whether the screen is locked, from the session's
// Lock, Unlock and LockedHint on the system bus and the screen saver's
// ActiveChanged on the session bus, each time one of them says so, and
// answers when asked whether one of them says so now. Only the owner of
// logind's or the screen saver's name is heard. A bus that is not there
// reports nothing.
class SystemSleepObserver final : public QObject {
    Q_OBJECT

public:
    explicit SystemSleepObserver(QDBusConnection system = QDBusConnection::systemBus(),
                                 QDBusConnection session = QDBusConnection::sessionBus(),
                                 QObject *parent = nullptr);

    std::function<void()> onSleepOrLock;
    // True when the screen locks or the screen saver starts, false when it
    // unlocks or the screen saver ends.
    std::function<void(ScreenLockSource source, bool locked)> onLockChanged;

    // Asks logind for the session's locked hint and the screen savers
    // whether they are active; `answer` gets true when one of them says so,
    // false when none does or none answers in time.
    void askLocked(std::function<void(bool locked)> answer);

private Q_SLOTS:
    void prepareForSleep(bool starting);
    void sessionLocked();
    void sessionUnlocked();
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                  const QStringList &invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void watchSession(const QString &path);
    void report();
    void reportLock(ScreenLockSource source, bool locked);

    QDBusConnection m_system;
    QDBusConnection m_session;
    // The login session's object, once logind named it.
    QString m_sessionPath;
};

/*
 * Turns D-Bus signals from logind and the screen savers into two callbacks, one for sleep or an
 * inactive session and one for lock changes. The constructor subscribes to sleep and screen saver
 * signals at once, but to the session's signals only after logind has answered with the session's
 * object path. That path, kept in m_sessionPath, also decides whether askLocked can put its
 * question to logind. Replies and signals arrive through the event loop, so nothing is reported
 * without a running one.
 */
#include "SystemSleepObserver.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <memory>

namespace {

const QString login = QStringLiteral("org.freedesktop.login1");
const QString manager = QStringLiteral("/org/freedesktop/login1");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");

// Desktops name their screen saver after themselves or after freedesktop.
const QStringList screenSavers
    = { QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver") };

// Derives the object path from the bus name: "org.gnome.ScreenSaver" gives
// "/org/gnome/ScreenSaver". The name is copied first because replace() changes its string in
// place.
QString objectPath(const QString &name)
{
    return QLatin1Char('/') + QString(name).replace(QLatin1Char('.'), QLatin1Char('/'));
}

// The user waits on the answer: a service that is slow to give it cannot
// tell.
constexpr int answerTimeoutMs = 1000;

} // namespace

SystemSleepObserver::SystemSleepObserver(QDBusConnection system, QDBusConnection session,
                                         QObject *parent)
    : QObject(parent), m_system(system), m_session(session)
{
    // The slot is named by its text signature, so a renamed slot or a changed parameter type
    // breaks the connection at run time and not at compile time.
    system.connect(login, manager, QStringLiteral("org.freedesktop.login1.Manager"),
                   QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    // The session's signals come from its own object, which logind names.
    QDBusMessage lookup = QDBusMessage::createMethodCall(
        login, manager, QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("GetSessionByPID"));
    // The method takes an unsigned 32-bit number. Qt's process id is 64 bits wide and would give
    // the message another D-Bus signature without the cast.
    lookup << quint32(QCoreApplication::applicationPid());
    // Asked asynchronously so that construction does not block on the bus. The watcher is a child
    // of the observer, so a reply that comes after the observer's end reaches nobody.
    auto *watcher = new QDBusPendingCallWatcher(system.asyncCall(lookup), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                // Deleted later because its own signal is still being delivered.
                call->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *call;
                // After an error m_sessionPath stays empty: the session's signals are not watched,
                // and askLocked asks the screen savers alone.
                if (!reply.isError())
                    watchSession(reply.value().path());
            });
    // Any program on the session bus may send the screen saver's signal:
    // only the one that owns the name is heard.
    for (const QString &name : screenSavers) {
        session.connect(name, objectPath(name), name, QStringLiteral("ActiveChanged"), this,
                        SLOT(screenSaverActiveChanged(bool)));
    }
}

void SystemSleepObserver::watchSession(const QString &path)
{
    m_sessionPath = path;
    m_system.connect(login, path, sessionInterface, QStringLiteral("Lock"), this,
                     SLOT(sessionLocked()));
    m_system.connect(login, path, sessionInterface, QStringLiteral("Unlock"), this,
                     SLOT(sessionUnlocked()));
    // Active and LockedHint have no signals of their own; changes to both come through this
    // general one.
    m_system.connect(login, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
}

void SystemSleepObserver::askLocked(std::function<void(bool locked)> answer)
{
    // Each question is kept with the bus it belongs to, so one loop can send them all.
    QList<std::pair<QDBusConnection, QDBusMessage>> questions;
    if (!m_sessionPath.isEmpty()) {
        QDBusMessage hint = QDBusMessage::createMethodCall(
            login, m_sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        hint << sessionInterface << QStringLiteral("LockedHint");
        hint.setAutoStartService(false);
        questions.append({ m_system, hint });
    }
    for (const QString &name : screenSavers) {
        // A screen saver that is not running is not locking anything.
        QDBusMessage active = QDBusMessage::createMethodCall(name, objectPath(name), name,
                                                             QStringLiteral("GetActive"));
        // Without this the bus could launch a screen saver merely to ask whether it is active.
        active.setAutoStartService(false);
        questions.append({ m_session, active });
    }
    struct Answers {
        // Counts the calls still unanswered.
        qsizetype waiting = 0;
        bool locked = false;
        std::function<void(bool)> answer;
    };
    // The full count is set before the first call goes out, so an early reply cannot bring it to
    // zero too soon. It is at least two, one for each screen saver name, so `answer` does get its
    // call. The state is shared by the handlers and freed with the last of them. If the observer
    // is destroyed first, `answer` is not called.
    auto answers = std::make_shared<Answers>(questions.size(), false, std::move(answer));
    for (auto &[bus, question] : questions) {
        auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(question, answerTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [answers](QDBusPendingCallWatcher *call) {
                    call->deleteLater();
                    const QDBusMessage reply = call->reply();
                    // An error or a timeout skips this block and so counts as not locked, but it
                    // still lowers the count below.
                    if (reply.type() == QDBusMessage::ReplyMessage
                        && !reply.arguments().isEmpty()) {
                        const QVariant value = reply.arguments().first();
                        // One yes is enough and later replies cannot undo it. Properties.Get wraps
                        // its value in a D-Bus variant, while GetActive returns a plain bool,
                        // hence the two ways to read it. With replies of false, true and an error,
                        // the count goes 3, 2, 1, 0 and the answer is true.
                        answers->locked = answers->locked
                            || (value.canConvert<QDBusVariant>()
                                    ? value.value<QDBusVariant>().variant().toBool()
                                    : value.toBool());
                    }
                    if (--answers->waiting == 0)
                        answers->answer(answers->locked);
                });
    }
}

void SystemSleepObserver::prepareForSleep(bool starting)
{
    // logind sends the same signal with false on waking, which is dropped here.
    if (starting)
        report();
}

void SystemSleepObserver::sessionLocked()
{
    reportLock(ScreenLockSource::session, true);
}

void SystemSleepObserver::sessionUnlocked()
{
    reportLock(ScreenLockSource::session, false);
}

void SystemSleepObserver::sessionPropertiesChanged(const QString &interface,
                                                   const QVariantMap &changed, const QStringList &)
{
    if (interface != sessionInterface)
        return;
    // The map holds only what changed, so a missing key means no news and not false. A session
    // that becomes active again is not reported.
    const auto active = changed.constFind(QStringLiteral("Active"));
    if (active != changed.constEnd() && !active->toBool())
        report();
    // One signal may carry both properties; the inactive session is then reported before the lock.
    const auto locked = changed.constFind(QStringLiteral("LockedHint"));
    if (locked != changed.constEnd())
        reportLock(ScreenLockSource::session, locked->toBool());
}

void SystemSleepObserver::screenSaverActiveChanged(bool active)
{
    reportLock(ScreenLockSource::screenSaver, active);
}

void SystemSleepObserver::report()
{
    // The owner may leave either callback unset.
    if (onSleepOrLock)
        onSleepOrLock();
}

void SystemSleepObserver::reportLock(ScreenLockSource source, bool locked)
{
    if (onLockChanged)
        onLockChanged(source, locked);
}

#include "CaseName.h"
#include "model/adapters/SystemSleepObserver.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The fake manager hands out this path, and the rows send their session signals from it. The row
// for another session differs from the plain lock row only in ending in _38.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_37");

// Answers the observer's question for its login session, as logind does.
class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public Q_SLOTS:
    // The process id is ignored, so whoever asks is told the same session.
    QDBusObjectPath GetSessionByPID(uint) { return QDBusObjectPath(sessionPath); }
};

// The login session's locked hint, as logind keeps it.
class FakeLoginSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint MEMBER lockedHint)

public:
    // Without a notify signal, setting this announces nothing on the bus; a reader has to ask for
    // it. The rows about a changing hint therefore send PropertiesChanged by hand.
    bool lockedHint = false;
};

// Whether a screen saver is active, as the desktop's answers.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    bool active = false;

public Q_SLOTS:
    bool GetActive() const { return active; }
};

// A connection of its own on the private bus, owning `names` while it lives.
class BusPeer {
public:
    // The connection name must differ between peers that live at the same time, as Qt would hand
    // the same connection to both, and a signal could no longer be told apart by its sender.
    BusPeer(QString connection, QStringList names)
        : m_name(std::move(connection)), m_names(std::move(names)),
          m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name))
    {
        // The call stands left of && so that every name is still tried after one has failed; a
        // single failure leaves m_owned false for good.
        for (const QString &name : m_names)
            m_owned = m_bus.registerService(name) && m_owned;
    }
    // Gives the names up explicitly, since the next case registers the same ones. The connection
    // itself closes only once m_bus, its remaining handle here, is destroyed after this body.
    ~BusPeer()
    {
        for (const QString &path : m_paths)
            m_bus.unregisterObject(path);
        for (const QString &name : m_names)
            m_bus.unregisterService(name);
        QDBusConnection::disconnectFromBus(m_name);
    }

    // A peer without names is ready as soon as it is connected, because m_owned starts out true.
    bool ready() const { return m_bus.isConnected() && m_owned; }
    // The object stays the caller's; the path is kept so that the destructor can take the object
    // off the bus again.
    bool serve(const QString &path, QObject *object, QDBusConnection::RegisterOptions options)
    {
        m_paths.append(path);
        return m_bus.registerObject(path, object, options);
    }
    // True means the message was queued for sending, not that anyone has received it.
    bool send(const QDBusMessage &message) { return m_bus.send(message); }

private:
    // Must stay declared before m_bus, whose initializer reads it.
    QString m_name;
    QStringList m_names;
    QDBusConnection m_bus;
    QStringList m_paths;
    bool m_owned = true;
};

// Runs the full time even when something arrives early, which is what lets a test show that
// nothing came.
void runFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// The message carries no sender: the bus adds that from the connection it is sent on. The same
// signal can thus come from logind in one row and from a stranger in another.
QDBusMessage signal(const QString &path, const QString &interface, const QString &name,
                    const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    return message;
}

// Who sends a signal: logind, the owner of the screen savers' names, or a
// program that owns neither.
enum class Sender { logind, screenSaver, stranger };

struct SignalRow {
    std::string name;
    QDBusMessage message;
    // Whether onSleepOrLock is expected, exactly once; false means not at all.
    bool reported;
    // The lock state told, if any.
    std::optional<std::pair<ScreenLockSource, bool>> locked = std::nullopt;
    // Rows are filled by position, so one that names a sender must also spell out the lock state,
    // as std::nullopt where none is expected.
    Sender sender = Sender::logind;
};

// One private session bus stands in for both buses; the fake logind, the
// screen saver and a stranger each have a connection of their own there.
class SleepObserverTest : public testing::TestWithParam<SignalRow> { };

TEST_P(SleepObserverTest, ReportsSleepAndTellsEveryLockFromItsOwnSource)
{
    const SignalRow &row = GetParam();
    BusPeer logind(QStringLiteral("fake-logind"), { QStringLiteral("org.freedesktop.login1") });
    ASSERT_TRUE(logind.ready()) << "needs the private bus of scripts/with-services";
    FakeLoginManager manager;
    ASSERT_TRUE(logind.serve(QStringLiteral("/org/freedesktop/login1"), &manager,
                             QDBusConnection::ExportAllSlots));
    // Owns both names but serves no object, so in this suite it can send signals but has no
    // GetActive to answer with.
    BusPeer screenSaver(
        QStringLiteral("fake-screensaver"),
        { QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver") });
    ASSERT_TRUE(screenSaver.ready());
    BusPeer stranger(QStringLiteral("stranger"), {});

    SystemSleepObserver observer(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
    // Counting starts before the session lookup, so a report made while the observer starts up
    // would fail the row too.
    int reports = 0;
    observer.onSleepOrLock = [&] { ++reports; };
    std::optional<std::pair<ScreenLockSource, bool>> locked;
    observer.onLockChanged
        = [&](ScreenLockSource source, bool now) { locked.emplace(source, now); };
    runFor(300); // the session lookup

    // Bound by reference, so the signal leaves on the very connection that owns the names.
    BusPeer &sender = row.sender == Sender::logind ? logind
        : row.sender == Sender::screenSaver        ? screenSaver
                                                   : stranger;
    ASSERT_TRUE(sender.send(row.message));
    // Rows that expect silence can only be checked by waiting, so the full time is spent in every
    // row.
    runFor(300);
    EXPECT_EQ(reports, row.reported ? 1 : 0);
    // Source and state must both match. Only the last call is kept, and an empty value means that
    // onLockChanged was never called.
    EXPECT_EQ(locked, row.locked);
}

const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");

// The three arguments of PropertiesChanged: the interface whose property changed, the new values,
// and the names of properties sent without a value, here none.
QVariantList activeChanged(bool active)
{
    return { sessionInterface, QVariantMap { { QStringLiteral("Active"), active } },
             QStringList() };
}

QVariantList lockedHintChanged(bool locked)
{
    return { sessionInterface, QVariantMap { { QStringLiteral("LockedHint"), locked } },
             QStringList() };
}

// No row expects both callbacks: sleep and an inactive session are reported, while locks and
// unlocks only tell a state. For example, PrepareForSleep with true gives one report and no lock
// state, and Lock gives no report and (session, true).
INSTANTIATE_TEST_SUITE_P(
    Session, SleepObserverTest,
    testing::Values(
        SignalRow { "going to sleep is reported",
                    signal(QStringLiteral("/org/freedesktop/login1"), managerInterface,
                           QStringLiteral("PrepareForSleep"), { true }),
                    true },
        SignalRow { "waking up is not",
                    signal(QStringLiteral("/org/freedesktop/login1"), managerInterface,
                           QStringLiteral("PrepareForSleep"), { false }),
                    false },
        SignalRow { "session lock tells the screen is locked",
                    signal(sessionPath, sessionInterface, QStringLiteral("Lock"), {}), false,
                    std::pair(ScreenLockSource::session, true) },
        SignalRow { "session unlock tells the screen is unlocked",
                    signal(sessionPath, sessionInterface, QStringLiteral("Unlock"), {}), false,
                    std::pair(ScreenLockSource::session, false) },
        SignalRow { "the locked hint tells the screen is locked",
                    signal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                           lockedHintChanged(true)),
                    false, std::pair(ScreenLockSource::session, true) },
        SignalRow { "the locked hint cleared tells the screen is unlocked",
                    signal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                           lockedHintChanged(false)),
                    false, std::pair(ScreenLockSource::session, false) },
        SignalRow { "another session's lock is not",
                    signal(QStringLiteral("/org/freedesktop/login1/session/_38"), sessionInterface,
                           QStringLiteral("Lock"), {}),
                    false },
        SignalRow { "session turning inactive is reported",
                    signal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                           activeChanged(false)),
                    true },
        SignalRow { "session turning active is not",
                    signal(sessionPath, properties, QStringLiteral("PropertiesChanged"),
                           activeChanged(true)),
                    false },
        SignalRow { "screen saver starting tells the screen is locked",
                    signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                           QStringLiteral("org.freedesktop.ScreenSaver"),
                           QStringLiteral("ActiveChanged"), { true }),
                    false, std::pair(ScreenLockSource::screenSaver, true), Sender::screenSaver },
        SignalRow { "desktop screen saver starting tells the screen is locked",
                    signal(QStringLiteral("/org/gnome/ScreenSaver"),
                           QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"),
                           { true }),
                    false, std::pair(ScreenLockSource::screenSaver, true), Sender::screenSaver },
        SignalRow { "screen saver ending tells the screen is unlocked",
                    signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                           QStringLiteral("org.freedesktop.ScreenSaver"),
                           QStringLiteral("ActiveChanged"), { false }),
                    false, std::pair(ScreenLockSource::screenSaver, false), Sender::screenSaver },
        SignalRow { "a screen saver end sent by another program tells nothing",
                    signal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                           QStringLiteral("org.freedesktop.ScreenSaver"),
                           QStringLiteral("ActiveChanged"), { false }),
                    false, std::nullopt, Sender::stranger },
        SignalRow { "a desktop screen saver end sent by another program tells nothing",
                    signal(QStringLiteral("/org/gnome/ScreenSaver"),
                           QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"),
                           { false }),
                    false, std::nullopt, Sender::stranger },
        SignalRow { "a session unlock sent by another program tells nothing",
                    signal(sessionPath, sessionInterface, QStringLiteral("Unlock"), {}), false,
                    std::nullopt, Sender::stranger }),
    CaseName());

// Asked at a user's act, the observer says the screen is locked when
// logind's hint or a screen saver says so, and not when none does or none
// can answer.
struct AskRow {
    std::string name;
    bool logindThere;
    // Counts only when logindThere is set, as the session object is not served otherwise;
    // screenSaverActive depends on screenSaverThere in the same way.
    bool lockedHint;
    bool screenSaverThere;
    bool screenSaverActive;
    bool locked;
};

class SleepObserverAsk : public testing::TestWithParam<AskRow> { };

TEST_P(SleepObserverAsk, SaysLockedWhenLogindOrAScreenSaverSaysSo)
{
    const AskRow &row = GetParam();
    // The fakes are declared before the peers, so they are destroyed after them and outlive their
    // registration on the bus.
    FakeLoginManager manager;
    FakeLoginSession session;
    session.lockedHint = row.lockedHint;
    FakeScreenSaver saver;
    saver.active = row.screenSaverActive;
    // Left empty, nobody owns the name, and a call to it fails instead of returning a value.
    std::optional<BusPeer> logind;
    if (row.logindThere) {
        logind.emplace(QStringLiteral("fake-logind"),
                       QStringList { QStringLiteral("org.freedesktop.login1") });
        ASSERT_TRUE(logind->ready()) << "needs the private bus of scripts/with-services";
        ASSERT_TRUE(logind->serve(QStringLiteral("/org/freedesktop/login1"), &manager,
                                  QDBusConnection::ExportAllSlots));
        // Exports the properties alone, so LockedHint can be read through the standard properties
        // interface.
        ASSERT_TRUE(logind->serve(sessionPath, &session, QDBusConnection::ExportAllProperties));
    }
    std::optional<BusPeer> screenSaver;
    if (row.screenSaverThere) {
        screenSaver.emplace(QStringLiteral("fake-screensaver"),
                            QStringList { QStringLiteral("org.freedesktop.ScreenSaver") });
        ASSERT_TRUE(screenSaver->ready());
        ASSERT_TRUE(screenSaver->serve(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
    }
    SystemSleepObserver observer(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
    runFor(300); // the session lookup

    // Empty until the callback runs. After five seconds without an answer it is still empty, which
    // does not equal false, so a row expecting false fails as well.
    std::optional<bool> answer;
    observer.askLocked([&](bool locked) { answer = locked; });
    QElapsedTimer timer;
    timer.start();
    while (!answer && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(answer, row.locked);
}

// Either source is enough: a set hint with an idle screen saver gives true, and so does a clear
// hint with an active one. With nobody on the bus the observer must still answer, and answer
// false.
INSTANTIATE_TEST_SUITE_P(
    Ask, SleepObserverAsk,
    testing::Values(AskRow { "the locked hint says locked", true, true, true, false, true },
                    AskRow { "an active screen saver says locked", true, false, true, true, true },
                    AskRow { "neither says locked", true, false, true, false, false },
                    AskRow { "no screen saver and the hint clear", true, false, false, false,
                             false },
                    AskRow { "nobody to ask cannot tell", false, false, false, false, false }),
    CaseName());

} // namespace

#include "SleepObserverTest.moc"

/*
 * Drives the shortcut service from outside, through the X server: xdotool types chords, setxkbmap
 * switches layouts and a second xcb connection competes for a key. The service reports each chord
 * through its action callback, which the fixture collects in a list that the tests compare with
 * exact expectations. A test calls start() itself, so it can first arrange what the service will
 * meet. Keyboard layout, lock keys and held keys are state of the server, not of a test, so
 * whatever changes them has to put them back.
 */
#include "overlay/shortcuts/SystemShortcuts.h"

#include "EventLoopWaits.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <xcb/xcb.h>

#include <vector>

namespace {

using Press = std::pair<ShortcutAction, bool>;

void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A failed ASSERT leaves this helper but not the test that called it: the failure is recorded
    // and the test goes on.
    ASSERT_TRUE(process.waitForFinished(10000)) << program.toStdString();
    ASSERT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
}

void xdotool(const QStringList &arguments)
{
    run(QStringLiteral("xdotool"), arguments);
}

// Another X client holding Ctrl+Alt with one key, as a desktop's own
// shortcut would.
class OtherClientGrab {
public:
    // Grabs the key on the root window over a connection of its own, because the server refuses a
    // grab only when a different client holds the same key and modifiers.
    explicit OtherClientGrab(xcb_keycode_t key) : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const auto cookie
            = xcb_grab_key_checked(m_connection, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                   key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's verdict, so the grab is settled when the constructor returns. A
        // null result means no error, that is, the key is held.
        m_refused = xcb_request_check(m_connection, cookie) != nullptr;
    }
    // Closing the connection makes the server drop the grab, which frees the chord for the next
    // test.
    ~OtherClientGrab() { xcb_disconnect(m_connection); }
    bool held() const { return !m_refused; }

private:
    xcb_connection_t *m_connection;
    bool m_refused = true;
};

class GlobalShortcutsTest : public testing::Test {
protected:
    // Kept out of SetUp() so that a test can occupy a key before the service tries to register it.
    void start()
    {
        service = makeSystemShortcuts(settings);
        service->action = [this](ShortcutAction action, bool fast) {
            pressed.push_back({ action, fast });
        };
    }

    // Presses a chord, then Ctrl+Alt+Shift+Down as a fence: once the fence's
    // action arrived, the chord's has too, if it had one.
    std::vector<Press> press(const QString &chord)
    {
        // The fence is itself a recorded action, so a caller can't test Ctrl+Alt+Shift+Down with
        // this method. For "ctrl+alt+a" the list becomes ask, down and the result is ask; for
        // "alt+a" only down arrives and the result is empty.
        const Press fence { ShortcutAction::down, true };
        pressed.clear();
        xdotool({ QStringLiteral("key"), chord, QStringLiteral("ctrl+alt+shift+Down") });
        const bool fenced = settle([&] { return !pressed.empty() && pressed.back() == fence; });
        EXPECT_TRUE(fenced) << "the fence chord never arrived";
        // Without a fence the list may be empty, and pop_back() on an empty vector is undefined.
        if (fenced)
            pressed.pop_back();
        return pressed;
    }

    void TearDown() override
    {
        // The callback writes to pressed, which is declared after service and so destroyed before
        // it. Ending the service here means no action can arrive at a dead list.
        service.reset();
        // The layout belongs to the server and would otherwise carry over into the next test.
        run(QStringLiteral("setxkbmap"), { QStringLiteral("us") });
    }

    // Has to be declared before settings, whose file path is taken from it. The temporary file
    // keeps the user's own settings out of the tests.
    QTemporaryDir folder;
    QSettings settings { folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat };
    std::unique_ptr<ShortcutService> service;
    std::vector<Press> pressed;
};

TEST_F(GlobalShortcutsTest, ChordsReachTheirActionsAndOthersDoNothing)
{
    start();
    ASSERT_TRUE(service->conflicts().isEmpty()) << service->conflicts().join(u'\n').toStdString();
    struct Row {
        const char *chord;
        std::vector<Press> expected;
    };
    // Shift sets the fast flag on the direction chords, but Ctrl+Alt+Shift+Space matches nothing.
    // The last two rows each lack one of the required modifiers.
    const std::vector<Row> rows {
        { "ctrl+alt+space", { { ShortcutAction::toggle, false } } },
        { "ctrl+alt+Return", { { ShortcutAction::focus, false } } },
        { "ctrl+alt+a", { { ShortcutAction::ask, false } } },
        { "ctrl+alt+s", { { ShortcutAction::stop, false } } },
        { "ctrl+alt+Left", { { ShortcutAction::left, false } } },
        { "ctrl+alt+shift+Left", { { ShortcutAction::left, true } } },
        { "ctrl+alt+shift+Up", { { ShortcutAction::up, true } } },
        { "ctrl+alt+shift+space", {} },
        { "ctrl+shift+a", {} },
        { "alt+a", {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.chord);
        EXPECT_EQ(press(QString::fromLatin1(row.chord)), row.expected);
    }
}

TEST_F(GlobalShortcutsTest, LockKeysDoNotHideAChord)
{
    start();
    // X reports an active lock as a further modifier bit, and a grab for exactly Ctrl+Alt does not
    // match a press that carries it.
    for (const char *lock : { "Caps_Lock", "Num_Lock" }) {
        SCOPED_TRACE(lock);
        xdotool({ QStringLiteral("key"), QString::fromLatin1(lock) });
        EXPECT_EQ(press(QStringLiteral("ctrl+alt+p")),
                  (std::vector<Press> { { ShortcutAction::pause, false } }));
        // A second press switches the lock off again, so Num Lock is tested without Caps Lock and
        // later tests start with neither.
        xdotool({ QStringLiteral("key"), QString::fromLatin1(lock) });
    }
}

TEST_F(GlobalShortcutsTest, AHeldKeyActsOnce)
{
    start();
    xdotool({ QStringLiteral("keydown"), QStringLiteral("ctrl+alt+p") });
    // The result is not checked here, since a press that never arrives fails the comparison below.
    // Waiting first makes the idle time count from a press that was seen.
    settle([this] { return !pressed.empty(); }, 2000);
    // Held this long, the server's key repeat (on by default) sends the key again
    // and again, as release and press pairs of one time.
    idle(800);
    xdotool({ QStringLiteral("keyup"), QStringLiteral("ctrl+alt+p") });
    idle(100);
    EXPECT_EQ(pressed, (std::vector<Press> { { ShortcutAction::pause, false } }));
    EXPECT_EQ(press(QStringLiteral("ctrl+alt+p")),
              (std::vector<Press> { { ShortcutAction::pause, false } }))
        << "released, the key acts again";
}

// A window of the app's own holding the keyboard, as the panel does after
// Ctrl+Alt+Space: the chords still reach the service, every one of them,
// and a held one still acts once.
TEST_F(GlobalShortcutsTest, EveryPressCountsWhileTheAppHoldsTheKeyboard)
{
    start();
    QWindow own;
    own.setGeometry(0, 0, 200, 100);
    own.show();
    ASSERT_TRUE(settle([&] { return own.isExposed(); }));
    own.requestActivate();
    ASSERT_TRUE(settle([&] { return QGuiApplication::focusWindow() == &own; }));

    // The loop variable hides the fixture's press(), hence the explicit this. Three rounds show
    // that the first press leaves nothing behind that swallows the next.
    for (int press = 1; press <= 3; ++press)
        EXPECT_EQ(this->press(QStringLiteral("ctrl+alt+p")),
                  (std::vector<Press> { { ShortcutAction::pause, false } }))
            << "press " << press;

    // press() removes only the fence, so the last pause is still in the list.
    pressed.clear();
    xdotool({ QStringLiteral("keydown"), QStringLiteral("ctrl+alt+Left") });
    idle(800);
    xdotool({ QStringLiteral("keyup"), QStringLiteral("ctrl+alt+Left") });
    idle(100);
    EXPECT_EQ(pressed, (std::vector<Press> { { ShortcutAction::left, false } }));
    EXPECT_EQ(press(QStringLiteral("ctrl+alt+Left")),
              (std::vector<Press> { { ShortcutAction::left, false } }))
        << "released, the key acts again";
}

// The keys register again at every new keymap, and the X server announces
// one also at the first key from another keyboard: the chord typed on it.
// The chords stay held while they register again, so none pressed meanwhile
// goes to the focused window instead.
TEST_F(GlobalShortcutsTest, AChordPressedWhileTheKeysRegisterAgainStillArrives)
{
    start();
    QStringList chords { QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30") };
    constexpr int presses = 10;
    for (int press = 0; press < presses; ++press)
        chords.append(QStringLiteral("ctrl+alt+a"));
    QProcess typing;
    // Started without waiting for its end, unlike run(), so that the resets below overlap with the
    // typing.
    typing.start(QStringLiteral("xdotool"), chords);
    ASSERT_TRUE(typing.waitForStarted());
    while (typing.state() != QProcess::NotRunning) {
        service->reset();
        // Delivers the shortcut events and also lets QProcess notice that xdotool has ended;
        // without it the loop would not finish.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(settle([&] { return pressed.size() >= std::size_t(presses); }, 3000));
    // Compares the whole list, so a chord reported twice fails as well as a lost one.
    EXPECT_EQ(pressed,
              std::vector<Press>(std::size_t(presses), Press { ShortcutAction::ask, false }));
}

TEST_F(GlobalShortcutsTest, AChordAnotherClientHoldsIsAConflictUntilReassigned)
{
    // Must come before start(): the client that asks second is the one refused, and here that has
    // to be the service.
    const OtherClientGrab other(39); // S
    ASSERT_TRUE(other.held());
    start();
    EXPECT_EQ(service->conflicts(),
              QStringList { QStringLiteral(
                  "Stop session: unavailable (taken by another program). Reassign below.") });
    EXPECT_EQ(service->unavailableKeys(), QStringList { QStringLiteral("Ctrl+Alt+S") });
    EXPECT_EQ(service->labels().at(ShortcutAction::stop), QStringLiteral("Ctrl+Alt+S"));
    // Only the fence comes back, as the chord goes to the other client. The label above still
    // names the chord although it is unavailable.
    EXPECT_EQ(press(QStringLiteral("ctrl+alt+s")), std::vector<Press> {});

    service->reassign(ShortcutAction::stop, QStringLiteral("x"));
    EXPECT_TRUE(service->conflicts().isEmpty());
    EXPECT_EQ(press(QStringLiteral("ctrl+alt+x")),
              (std::vector<Press> { { ShortcutAction::stop, false } }));
}

TEST_F(GlobalShortcutsTest, ALayoutChangeRelabelsWithoutMovingTheKeys)
{
    start();
    // Both keys are assigned under the US layout. The German layout swaps Y and Z, so afterwards
    // each of the two labels should show the other's letter.
    service->reassign(ShortcutAction::ask, QStringLiteral("y"));
    service->reassign(ShortcutAction::pause, QStringLiteral("z"));
    ASSERT_EQ(service->labels().at(ShortcutAction::ask), QStringLiteral("Ctrl+Alt+Y"));

    run(QStringLiteral("setxkbmap"), { QStringLiteral("de") });
    // The service learns of the new keymap through an event, so the label changes some time after
    // setxkbmap has returned.
    EXPECT_TRUE(settle([this] {
        return service->labels().at(ShortcutAction::ask) == QStringLiteral("Ctrl+Alt+Z");
    }));
    EXPECT_EQ(service->labels().at(ShortcutAction::pause), QStringLiteral("Ctrl+Alt+Y"));
    // Read while the German layout is active: the stored values stay with the keys and do not
    // follow the labels.
    EXPECT_EQ(settings.value(QStringLiteral("shortcut.ask")).toUInt(), 16u);
    EXPECT_EQ(settings.value(QStringLiteral("shortcut.pause")).toUInt(), 6u);
    // The grabbed key stays where it was: on a German keyboard it shows Z.
    EXPECT_EQ(press(QStringLiteral("ctrl+alt+z")),
              (std::vector<Press> { { ShortcutAction::ask, false } }));

    run(QStringLiteral("setxkbmap"), { QStringLiteral("us") });
    EXPECT_TRUE(settle([this] {
        return service->labels().at(ShortcutAction::ask) == QStringLiteral("Ctrl+Alt+Y");
    }));
}

} // namespace

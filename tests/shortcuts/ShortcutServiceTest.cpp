/*
 * Tests ShortcutService against a fake hot key backend and a fake keyboard layout, so no display
 * or real keyboard is involved. The fixture's start() builds the service over a temporary settings
 * file; the fakes write to or read from the fixture's own members, where tests inspect the held
 * grabs and switch the layout. Presses and layout changes are fed in through the fakes and take
 * effect only after the event loop has run, so those tests check once before idle() and once
 * after. Stored settings have to be written before start() for the service to pick them up.
 */
#include "overlay/shortcuts/ShortcutService.h"

#include "EventLoopWaits.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <vector>

namespace {

// One granted combination. Equality lets whole lists of grabs be compared, order included.
struct GrabCall {
    quint32 code;
    bool shift;
    int id;
    friend bool operator==(const GrabCall &, const GrabCall &) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show a readable grab in
// failure messages.
void PrintTo(const GrabCall &call, std::ostream *out)
{
    *out << "{" << call.code << (call.shift ? ", shift, " : ", ") << call.id << "}";
}

using Refusals = std::map<std::pair<quint32, bool>, int>;

// Hot keys held in a list; combinations listed in `refused` are refused with
// their status.
class FakeHotKeys : public HotKeyBackend {
public:
    // `held` is kept by reference, so the test sees each grab and release as it happens; it has to
    // outlive the backend.
    explicit FakeHotKeys(std::vector<GrabCall> &held, Refusals refused)
        : m_held(held), m_refused(std::move(refused))
    {
    }
    void releaseAll() override { m_held.clear(); }
    int grab(quint32 code, bool shift, int id) override
    {
        // Only the key and Shift decide a refusal, not the id. A refused combination is not added
        // to the held list.
        if (const auto refusal = m_refused.find({ code, shift }); refusal != m_refused.end())
            return refusal->second;
        m_held.push_back({ code, shift, id });
        return granted;
    }

private:
    std::vector<GrabCall> &m_held;
    Refusals m_refused;
};

// The keys of a US layout by position, with Y and Z swapped when `german`.
class FakeLayout : public KeyLabeler {
public:
    explicit FakeLayout(bool &german) : m_german(german) { }
    QString keyText(quint32 code) const override
    {
        // The index in this string is the key code: "a" is 0, "s" is 1, "q" is 12, the digit 5 is
        // 23, Return is 36, the tab is 48 and space is 49. Inserting or removing a character would
        // shift every code after it.
        static const QString us
            = QStringLiteral("asdfhgzxcv bqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t ");
        // The layout flag is read on each call, so a test can change it under a running service.
        // Code 6 then gives "y" instead of "z", and code 16 gives "z" instead of "y".
        if (m_german && code == 6)
            return QStringLiteral("y");
        if (m_german && code == 16)
            return QStringLiteral("z");
        // A second key with the text "5", besides code 23, so that a lookup by text has two
        // candidates.
        if (code == 87)
            return QStringLiteral("5"); // the keypad's 5
        // The blank at index 10 only fills the position. Without this check it would look like a
        // second space key, with a lower code than the real one at 49. Codes past the end, such as
        // the arrows from 123 on, have no text either.
        if (code == 10 || code >= static_cast<quint32>(us.size()))
            return {};
        return us.at(code);
    }

private:
    bool &m_german;
};

// The service owns both fakes, while the fixture keeps plain pointers to them for feeding in
// events. Those pointers are valid only as long as `service` lives.
class ShortcutServiceTest : public testing::Test {
protected:
    void start(Refusals refused = {}, bool waylandSession = false)
    {
        // The pointer is taken before the move, which leaves `backend` empty.
        auto backend = std::make_unique<FakeHotKeys>(grabs, std::move(refused));
        hotKeys = backend.get();
        auto layout = std::make_unique<FakeLayout>(german);
        labeler = layout.get();
        service = std::make_unique<ShortcutService>(settings, std::move(backend), std::move(layout),
                                                    waylandSession);
        service->action = [this](ShortcutAction action, bool fast) {
            pressed.push_back({ action, fast });
        };
    }

    QString label(ShortcutAction action) const { return service->labels().at(action); }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // service goes before the settings, grabs and layout flag it refers to, and the settings file
    // is closed before its folder is removed.
    QTemporaryDir folder;
    QSettings settings { folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat };
    std::vector<GrabCall> grabs;
    bool german = false;
    FakeHotKeys *hotKeys = nullptr;
    FakeLayout *labeler = nullptr;
    std::unique_ptr<ShortcutService> service;
    std::vector<std::pair<ShortcutAction, bool>> pressed;
};

// The ids number the actions from 1 to 9. Five actions take one grab each, and the four moves take
// a second one with Shift, whose id is 100 higher: left is 6 and 106. That makes 5 + 4 * 2 = 13.
TEST_F(ShortcutServiceTest, FreshDefaultsLabelAllNineAndGrabThirteenCombinations)
{
    start();
    const std::map<ShortcutAction, QString> expected {
        { ShortcutAction::toggle, QStringLiteral("Ctrl+Alt+Space") },
        { ShortcutAction::focus, QStringLiteral("Ctrl+Alt+Return") },
        { ShortcutAction::ask, QStringLiteral("Ctrl+Alt+A") },
        { ShortcutAction::pause, QStringLiteral("Ctrl+Alt+P") },
        { ShortcutAction::stop, QStringLiteral("Ctrl+Alt+S") },
        { ShortcutAction::left, QStringLiteral("Ctrl+Alt+←") },
        { ShortcutAction::right, QStringLiteral("Ctrl+Alt+→") },
        { ShortcutAction::up, QStringLiteral("Ctrl+Alt+↑") },
        { ShortcutAction::down, QStringLiteral("Ctrl+Alt+↓") },
    };
    EXPECT_EQ(service->labels(), expected);
    const std::vector<GrabCall> expectedGrabs {
        { 49, false, 1 },   { 36, false, 2 },  { 0, false, 3 },    { 35, false, 4 },
        { 1, false, 5 },    { 123, false, 6 }, { 123, true, 106 }, { 124, false, 7 },
        { 124, true, 107 }, { 126, false, 8 }, { 126, true, 108 }, { 125, false, 9 },
        { 125, true, 109 },
    };
    EXPECT_EQ(grabs, expectedGrabs);
    EXPECT_TRUE(service->conflicts().isEmpty());
}

TEST_F(ShortcutServiceTest, PressesReachTheActionAfterTheCurrentEventAndUnknownIdsAreDropped)
{
    start();
    struct Row {
        int id;
        std::vector<std::pair<ShortcutAction, bool>> expected;
    };
    // The Shift ids report `fast` as true. The ids 0, 10, 100 and -3 lie just outside the valid
    // ones or below zero, and must produce no press.
    const std::vector<Row> rows {
        { 1, { { ShortcutAction::toggle, false } } },
        { 5, { { ShortcutAction::stop, false } } },
        { 6, { { ShortcutAction::left, false } } },
        { 106, { { ShortcutAction::left, true } } },
        { 109, { { ShortcutAction::down, true } } },
        { 0, {} },
        { 10, {} },
        { 100, {} },
        { -3, {} },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id);
        pressed.clear();
        hotKeys->pressed(row.id);
        // Checked before the event loop runs: the action must not be called from within the
        // backend's signal.
        EXPECT_TRUE(pressed.empty()) << "dispatched inside the key event";
        idle(20);
        EXPECT_EQ(pressed, row.expected);
    }
}

// One typed text and its outcome. `labelOrMessage` is the new label when `stored` has a value, and
// the expected conflict message when it has none. A stored 0 is a valid key, which is why absence
// is not expressed as a number.
struct ReassignCase {
    const char *name;
    ShortcutAction action;
    QString typed;
    std::optional<quint32> stored; // absent: rejected
    QString labelOrMessage;
};

class ReassignTest : public ShortcutServiceTest,
                     public testing::WithParamInterface<ReassignCase> { };

TEST_P(ReassignTest, StoresTheKeyOrNamesTheOneReason)
{
    const ReassignCase &row = GetParam();
    start();
    const auto labelsBefore = service->labels();
    const auto grabsBefore = grabs;
    service->reassign(row.action, row.typed);
    const QVariant stored = settings.value(QStringLiteral("shortcut.") + toString(row.action));
    // An accepted key replaces the old one, so the number of grabs stays the same.
    if (row.stored) {
        EXPECT_EQ(stored.toUInt(), *row.stored);
        EXPECT_EQ(service->code(row.action), *row.stored);
        EXPECT_EQ(label(row.action), row.labelOrMessage);
        EXPECT_TRUE(service->conflicts().isEmpty());
        EXPECT_EQ(grabs.size(), grabsBefore.size());
    } else {
        // A rejection must leave everything as it was: nothing is written to the settings, and
        // labels and grabs are unchanged. The message is the only trace.
        EXPECT_FALSE(stored.isValid());
        EXPECT_EQ(service->conflicts(), QStringList { row.labelOrMessage });
        EXPECT_EQ(service->labels(), labelsBefore);
        EXPECT_EQ(grabs, grabsBefore);
    }
}

// The two possible reasons for a rejection, read from the service so that the rows follow its
// wording.
const QString empty = ShortcutService::emptyKeyMessage;
const QString taken = ShortcutService::takenKeyMessage;

// Blanks around the text and its case are ignored: " q \n" finds code 12. "5" matches codes 23 and
// 87, and the lower one wins. Asking for the key an action already has is accepted and even
// stored, as "a" for ask gives 0. Code 48 holds a tab, which cannot be shown, so it is typed and
// labelled by its number. The last argument turns each row's name into its test name, so names
// have to be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReassignTest,
    testing::Values(ReassignCase { "LowerCaseLetterWithBlanksStoresItsKey", ShortcutAction::ask,
                                   QStringLiteral(" q \n"), 12, QStringLiteral("Ctrl+Alt+Q") },
                    ReassignCase { "NamedKeyInAnyCaseIsFoundAndTaken", ShortcutAction::pause,
                                   QStringLiteral("ReTuRn"), std::nullopt, taken },
                    ReassignCase { "SpaceWhileToggleHoldsItIsTaken", ShortcutAction::ask,
                                   QStringLiteral("space"), std::nullopt, taken },
                    ReassignCase { "ArrowGlyphNamesItsKey", ShortcutAction::ask,
                                   QStringLiteral("←"), std::nullopt, taken },
                    ReassignCase { "OwnKeyIsNoConflict", ShortcutAction::ask, QStringLiteral("a"),
                                   0, QStringLiteral("Ctrl+Alt+A") },
                    ReassignCase { "DigitTakesTheLowestCode", ShortcutAction::stop,
                                   QStringLiteral("5"), 23, QStringLiteral("Ctrl+Alt+5") },
                    ReassignCase { "KeyWithoutTextByItsNumber", ShortcutAction::stop,
                                   QStringLiteral("key 48"), 48,
                                   QStringLiteral("Ctrl+Alt+Key 48") },
                    ReassignCase { "OnlyBlanksIsEmpty", ShortcutAction::ask,
                                   QStringLiteral(" \t\n "), std::nullopt, empty },
                    ReassignCase { "CharacterNoKeyShows", ShortcutAction::ask, QStringLiteral("€"),
                                   std::nullopt, empty },
                    ReassignCase { "LongTextOfAnotherScript", ShortcutAction::ask,
                                   QStringLiteral("مفتاح").repeated(5000), std::nullopt, empty }),
    [](const testing::TestParamInfo<ReassignCase> &info) { return std::string(info.param.name); });

// A key counts as taken only while another action holds it. The first attempt fails, toggle then
// moves to "t", and the same request succeeds and clears the earlier message.
TEST_F(ShortcutServiceTest, SpaceIsFreeForAskOnceToggleMovedAway)
{
    start();
    service->reassign(ShortcutAction::ask, QStringLiteral("space"));
    EXPECT_EQ(service->conflicts(), QStringList { taken });
    service->reassign(ShortcutAction::toggle, QStringLiteral("t"));
    service->reassign(ShortcutAction::ask, QStringLiteral("space"));
    EXPECT_TRUE(service->conflicts().isEmpty());
    EXPECT_EQ(label(ShortcutAction::toggle), QStringLiteral("Ctrl+Alt+T"));
    EXPECT_EQ(label(ShortcutAction::ask), QStringLiteral("Ctrl+Alt+Space"));
    // Exactly one grab of code 49 is left, ask's: toggle's old one was released, not kept beside
    // it.
    EXPECT_EQ(
        std::count_if(grabs.begin(), grabs.end(), [](const GrabCall &c) { return c.code == 49; }),
        1);
}

TEST_F(ShortcutServiceTest, RefusedGrabsAreNamedWithAReasonAndKeepTheirLabels)
{
    // The refusals cover a plain key, both forms of one move, and the Shift form alone of two
    // others. The bare 11 stands for a status without a reason of its own and is reported as
    // refused by the display server.
    start({ { { 1, false }, HotKeyBackend::taken },
            { { 123, false }, HotKeyBackend::taken },
            { { 123, true }, HotKeyBackend::taken },
            { { 125, true }, HotKeyBackend::notOnKeyboard },
            { { 126, true }, 11 } });
    // The messages follow the order of the actions, not of the refusals above. They name the
    // action without its Shift form, so "Move left" appears twice; unavailableKeys() tells the two
    // apart.
    EXPECT_EQ(
        service->conflicts(),
        (QStringList {
            QStringLiteral("Stop session: unavailable (taken by another program). Reassign below."),
            QStringLiteral("Move left: unavailable (taken by another program). Reassign below."),
            QStringLiteral("Move left: unavailable (taken by another program). Reassign below."),
            QStringLiteral("Move up: unavailable (refused by the display server). Reassign below."),
            QStringLiteral("Move down: unavailable (not on this keyboard). Reassign below.") }));
    EXPECT_EQ(service->unavailableKeys(),
              (QStringList { QStringLiteral("Ctrl+Alt+S"), QStringLiteral("Ctrl+Alt+←"),
                             QStringLiteral("Ctrl+Alt+Shift+←"), QStringLiteral("Ctrl+Alt+Shift+↑"),
                             QStringLiteral("Ctrl+Alt+Shift+↓") }));
    EXPECT_EQ(label(ShortcutAction::stop), QStringLiteral("Ctrl+Alt+S"));
    // 13 combinations less the 5 refused: one refusal does not stop the remaining grabs.
    EXPECT_EQ(grabs.size(), 8u);

    // Code 7 is not refused, so stop's entry disappears and the four moves remain.
    service->reassign(ShortcutAction::stop, QStringLiteral("x"));
    EXPECT_EQ(service->conflicts().size(), 4) << "only the moves are still refused";
    EXPECT_EQ(service->unavailableKeys().size(), 4);
}

// Refuses the nine default keys with and without Shift, 18 entries in all. The service asks for 13
// of them, and the others are never looked up.
Refusals everyGrab(int status)
{
    Refusals everything;
    for (const quint32 code : { 49u, 36u, 0u, 35u, 1u, 123u, 124u, 126u, 125u })
        for (const bool shift : { false, true })
            everything[{ code, shift }] = status;
    return everything;
}

// `unavailable` and `conflicts` are separate because a refused grab can count as a conflict
// without its key being listed for reassignment.
struct ReachCase {
    const char *name;
    Refusals refused;
    bool waylandSession;
    ShortcutReach reach;
    QStringList unavailable;
    qsizetype conflicts;
    QString firstConflict;
};

// Prints the row's name in place of the raw bytes GoogleTest would show for a type it cannot
// print.
void PrintTo(const ReachCase &row, std::ostream *out)
{
    *out << row.name;
}

class ReachTest : public ShortcutServiceTest, public testing::WithParamInterface<ReachCase> { };

// A key with no display to be grabbed on is not held by another program:
// it is not among the keys to reassign, and no other key would do better.
TEST_P(ReachTest, TellsWhereTheShortcutsActAndWhichKeysAreHeld)
{
    const ReachCase &row = GetParam();
    start(row.refused, row.waylandSession);
    EXPECT_EQ(service->reach(), row.reach);
    EXPECT_EQ(service->unavailableKeys(), row.unavailable);
    // An assertion rather than an expectation: with a wrong count, first() below could be called
    // on an empty list.
    ASSERT_EQ(service->conflicts().size(), row.conflicts);
    if (row.conflicts > 0) {
        EXPECT_EQ(service->conflicts().first(), row.firstConflict);
    }
}

// A single held key leaves the reach as it is. With no display, all 13 grabs fail and count as
// conflicts, yet no key is listed as unavailable and the message leaves out the advice to
// reassign.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReachTest,
    testing::Values(
        ReachCase { "X11SessionEveryWindow", {}, false, ShortcutReach::everywhere, {}, 0, {} },
        ReachCase {
            "WaylandSessionOnlyX11Windows", {}, true, ShortcutReach::x11Windows, {}, 0, {} },
        ReachCase { "WaylandSessionWithAKeyHeldByAnotherX11Program",
                    { { { 1, false }, HotKeyBackend::taken } },
                    true,
                    ShortcutReach::x11Windows,
                    { QStringLiteral("Ctrl+Alt+S") },
                    1,
                    QStringLiteral("Stop session: unavailable (taken by another program). "
                                   "Reassign below.") },
        ReachCase { "NoX11DisplayNowhereAndNoKeyToReassign",
                    everyGrab(HotKeyBackend::noDisplay),
                    true,
                    ShortcutReach::nowhere,
                    {},
                    13,
                    QStringLiteral("Show assistant: unavailable (no X11 display).") }),
    [](const testing::TestParamInfo<ReachCase> &info) { return std::string(info.param.name); });

TEST_F(ShortcutServiceTest, LayoutChangeRelabelsOnceWithoutTouchingStoredCodes)
{
    start();
    // On the US layout "y" is code 16 and "z" is code 6.
    service->reassign(ShortcutAction::ask, QStringLiteral("y"));
    service->reassign(ShortcutAction::pause, QStringLiteral("z"));
    int registrations = 0;
    // Connected only after the two reassignments, so that their own signals are not counted.
    QObject::connect(service.get(), &ShortcutService::changed, [&] { ++registrations; });

    german = true;
    // Two notices in a row must be merged into a single update, which the count of 1 below
    // confirms.
    labeler->layoutChanged();
    labeler->layoutChanged();
    EXPECT_EQ(label(ShortcutAction::ask), QStringLiteral("Ctrl+Alt+Y"))
        << "relabelled inside the X event";
    idle(20);

    EXPECT_EQ(registrations, 1);
    // The codes stay at 16 and 6 while the labels trade places, because a shortcut belongs to a
    // key position and not to its letter.
    EXPECT_EQ(label(ShortcutAction::ask), QStringLiteral("Ctrl+Alt+Z"));
    EXPECT_EQ(label(ShortcutAction::pause), QStringLiteral("Ctrl+Alt+Y"));
    EXPECT_EQ(service->code(ShortcutAction::ask), 16u);
    EXPECT_EQ(service->code(ShortcutAction::pause), 6u);
    // Typing follows the new layout too: Y is now the key at position 6.
    service->reassign(ShortcutAction::stop, QStringLiteral("y"));
    // "y" now leads to code 6, which pause holds, so stop cannot have it.
    EXPECT_EQ(service->conflicts(), QStringList { taken });
}

// A stored value that is not a number falls back to the default, while the valid 12 is used and
// shown as Q.
TEST_F(ShortcutServiceTest, ResetRestoresDefaultsAndStoredValuesAreReadOnce)
{
    settings.setValue(QStringLiteral("shortcut.stop"), QStringLiteral("not a number"));
    settings.setValue(QStringLiteral("shortcut.ask"), 12);
    start();
    EXPECT_EQ(label(ShortcutAction::stop), QStringLiteral("Ctrl+Alt+S"));
    EXPECT_EQ(label(ShortcutAction::ask), QStringLiteral("Ctrl+Alt+Q"));

    service->reset();
    EXPECT_EQ(label(ShortcutAction::ask), QStringLiteral("Ctrl+Alt+A"));
    // reset() removes the entries instead of writing the default codes into them.
    for (ShortcutAction action : allShortcutActions)
        EXPECT_FALSE(settings.contains(QStringLiteral("shortcut.") + toString(action)));
    EXPECT_TRUE(service->conflicts().isEmpty());
    EXPECT_EQ(grabs.size(), 13u);
}

// Three ways to end up with a number: code 48 has a tab for its text, code 10 has none, and 127 is
// beyond the layout. Code 36 has a control character too, a carriage return, but is known by name.
TEST_F(ShortcutServiceTest, KeysWithoutPrintableTextAreNumbered)
{
    start();
    EXPECT_EQ(service->keyLabel(48), QStringLiteral("Key 48")) << "a tab is a control character";
    EXPECT_EQ(service->keyLabel(10), QStringLiteral("Key 10"));
    EXPECT_EQ(service->keyLabel(127), QStringLiteral("Key 127"));
    EXPECT_EQ(service->keyLabel(36), QStringLiteral("Return"));
}

} // namespace

/*
 * Checks the notes that tell the user which global shortcuts are taken and where shortcuts act.
 * The first tests treat the notes as plain text: wording, language, and the fullest form that fits
 * the room. The later ones put a ShortcutLaunchNote over a model, let the fake shortcut service
 * report keys and reach, and read the result from listeningMessage. That line is shared with the
 * session and with other messages, so the tests also cover who may write it and when the note
 * returns. The service's report has to be set before the keeper is made.
 */
#include "shell/ShortcutLaunchNote.h"

#include "model/ShortcutReachNote.h"
#include "model/TakenShortcutsNote.h"

#include "overlay/toolbar/StatusLineState.h"

#include "ModelFixture.h"
#include "SessionFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <tuple>

namespace {

// Four keys with the same modifiers, so the grouped form comes out shorter than the full one,
// which the fitting tests depend on.
const QStringList arrows { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+→"),
                           QStringLiteral("Ctrl+Alt+↑"), QStringLiteral("Ctrl+Alt+↓") };

// Stands in for the interface's translator, which gets the English and the Arabic wording and
// returns one of them. This one picks the first.
QString english(const QString &text, const QString &)
{
    return text;
}

QString arabic(const QString &, const QString &text)
{
    return text;
}

// Wraps the keys in a left-to-right isolate, U+2066 to U+2069, which keeps "Ctrl+Alt+←" in its
// reading order inside an Arabic sentence. The expected texts need both marks, in English as well.
QString island(const QString &keys)
{
    return QChar(0x2066) + keys + QChar(0x2069);
}

// An empty key list expects an empty text whatever the form, so callers can treat "nothing taken"
// as "no note".
struct NoteCase {
    const char *name;
    QStringList keys;
    TakenShortcutsNote::Form form;
    bool arabic;
    QString shown;
};

// Lets GoogleTest print the row by its name instead of its bytes.
void PrintTo(const NoteCase &row, std::ostream *out)
{
    *out << row.name;
}

class NoteText : public testing::TestWithParam<NoteCase> { };

TEST_P(NoteText, namesTheKeysOrThePage)
{
    const NoteCase &row = GetParam();
    EXPECT_EQ(TakenShortcutsNote::text(row.keys, row.form,
                                       row.arabic ? TakenShortcutsNote::Translate(arabic)
                                                  : TakenShortcutsNote::Translate(english)),
              row.shown);
}

// Grouping gathers keys by modifiers in order of first appearance, even when they are not
// neighbours: ←, → and + share Ctrl+Alt and are written "Ctrl+Alt+← → +", then the Shift key
// follows after a comma, though it came second. In "Ctrl+Alt++" the last plus is the key itself,
// so splitting at each plus would lose it. A left-to-right mark, U+200E, follows each key in this
// form.
INSTANTIATE_TEST_SUITE_P(
    TakenShortcutsNote, NoteText,
    testing::Values(
        NoteCase { "nothing taken says nothing", {}, TakenShortcutsNote::Form::full, false, {} },
        NoteCase { "full",
                   { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+Shift+→") },
                   TakenShortcutsNote::Form::full,
                   false,
                   QStringLiteral("Taken by another program: ")
                       + island(QStringLiteral("Ctrl+Alt+←, Ctrl+Alt+Shift+→"))
                       + QStringLiteral(". Choose other keys on the Shortcuts page.") },
        NoteCase { "full in arabic",
                   { QStringLiteral("Ctrl+Alt+←") },
                   TakenShortcutsNote::Form::full,
                   true,
                   QStringLiteral("يستخدمها برنامج آخر: ") + island(QStringLiteral("Ctrl+Alt+←"))
                       + QStringLiteral(". اختر مفاتيح أخرى في صفحة الاختصارات.") },
        NoteCase { "grouped writes shared modifiers once",
                   { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+Shift+←"),
                     QStringLiteral("Ctrl+Alt+→"), QStringLiteral("Ctrl+Alt++") },
                   TakenShortcutsNote::Form::grouped,
                   false,
                   QStringLiteral("Taken by another program: ")
                       + island(QStringLiteral("Ctrl+Alt+←\u200E →\u200E +\u200E, "
                                               "Ctrl+Alt+Shift+←\u200E"))
                       + QStringLiteral(". Choose other keys on the Shortcuts page.") },
        NoteCase { "page only", arrows, TakenShortcutsNote::Form::page, false,
                   QStringLiteral("Some shortcuts are taken by another program. See the "
                                  "Shortcuts page.") },
        NoteCase { "page only in arabic", arrows, TakenShortcutsNote::Form::page, true,
                   QStringLiteral("بعض الاختصارات يستخدمها برنامج آخر. راجع صفحة "
                                  "الاختصارات.") }),
    [](const testing::TestParamInfo<NoteCase> &info) {
        // GoogleTest allows only letters, digits and underscores in a test's name, so the spaces
        // are replaced.
        return QString::fromLatin1(info.param.name).replace(u' ', u'_').toStdString();
    });

TEST(TakenShortcutsNote, takesTheFullestFormThatFits)
{
    // Makes a measuring function for a given room. The length is captured by value because the
    // inner lambda outlives the call that made it.
    const auto within = [](int length) {
        return [length](const QString &text) { return text.size() <= length; };
    };
    const QString full = TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::full, english);
    const QString grouped
        = TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::grouped, english);
    const QString page = TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::page, english);
    // Were grouped as long as full, the full text would fit its room too and the second
    // expectation below would prove nothing.
    ASSERT_LT(grouped.size(), full.size());
    // A text exactly as long as the room still fits, so the full form is kept here and the grouped
    // form on the next line.
    EXPECT_EQ(TakenShortcutsNote::fitted(arrows, within(full.size()), english), full);
    EXPECT_EQ(TakenShortcutsNote::fitted(arrows, within(grouped.size()), english), grouped);
    // Ten characters are too few for the page form as well. It is returned all the same: the
    // shortest form is the last resort, not an empty text.
    EXPECT_EQ(TakenShortcutsNote::fitted(arrows, within(10), english), page);
}

// The reach notes are fetched in the brief form, the one the launch note is expected to use on the
// status line.
QString waylandNote(const TakenShortcutsNote::Translate &t)
{
    return ShortcutReachNote::text(ShortcutReach::x11Windows, ShortcutReachNote::Form::brief, t);
}

QString noDisplayNote(const TakenShortcutsNote::Translate &t)
{
    return ShortcutReachNote::text(ShortcutReach::nowhere, ShortcutReachNote::Form::brief, t);
}

// Fixed to the full form; rows that expect grouped keys call TakenShortcutsNote::text themselves.
QString takenNote(const QStringList &keys, const TakenShortcutsNote::Translate &t)
{
    return TakenShortcutsNote::text(keys, TakenShortcutsNote::Form::full, t);
}

// Pairs the two facts a launch can report, keys taken and how far shortcuts act, with the room on
// the line and the text expected from both.
struct LaunchCase {
    const char *name;
    QStringList taken;
    ShortcutReach reach;
    bool arabic;
    // The room of the line, in characters; none when anything fits.
    std::optional<qsizetype> room;
    QString shown;
};

void PrintTo(const LaunchCase &row, std::ostream *out)
{
    *out << row.name;
}

class LaunchNoteText : public testing::TestWithParam<LaunchCase> { };

TEST_P(LaunchNoteText, saysWhatHoldsTheKeysAndWhereTheyAct)
{
    const LaunchCase &row = GetParam();
    // A missing room accepts any text. Otherwise the length in QString's UTF-16 units is compared,
    // the same measure the rows use to compute their room.
    const auto fits = [&](const QString &text) { return !row.room || text.size() <= *row.room; };
    EXPECT_EQ(ShortcutLaunchNote::text(row.taken, row.reach, fits,
                                       row.arabic ? TakenShortcutsNote::Translate(arabic)
                                                  : TakenShortcutsNote::Translate(english)),
              row.shown);
}

// One key only, so that the full form stays short and no grouping comes into play.
const QStringList left { QStringLiteral("Ctrl+Alt+←") };

// With both facts to tell, the keys come first, then a space and the reach note. The last row's
// room is the grouped text plus 1 plus the Wayland note: the full key text would overflow it, so
// the keys are grouped before the reach note is given up. When the room equals the full key note
// alone, the reach note is the one to go.
INSTANTIATE_TEST_SUITE_P(
    ShortcutLaunchNote, LaunchNoteText,
    testing::Values(
        LaunchCase {
            "x11 nothing taken says nothing", {}, ShortcutReach::everywhere, false, {}, {} },
        LaunchCase {
            "x11 taken", left, ShortcutReach::everywhere, false, {}, takenNote(left, english) },
        LaunchCase { "wayland session",
                     {},
                     ShortcutReach::x11Windows,
                     false,
                     {},
                     QStringLiteral("Wayland: keys act only in Tesrano/X11 windows; "
                                    "full-screen Wayland apps cover the panel.") },
        LaunchCase { "wayland session in arabic",
                     {},
                     ShortcutReach::x11Windows,
                     true,
                     {},
                     waylandNote(arabic) },
        LaunchCase { "no x11 display is not taken",
                     {},
                     ShortcutReach::nowhere,
                     false,
                     {},
                     QStringLiteral("No X11 display: the global shortcuts are off. See the "
                                    "Shortcuts page.") },
        LaunchCase { "no x11 display in arabic",
                     {},
                     ShortcutReach::nowhere,
                     true,
                     {},
                     noDisplayNote(arabic) },
        LaunchCase { "wayland and taken with room for both",
                     left,
                     ShortcutReach::x11Windows,
                     false,
                     {},
                     takenNote(left, english) + u' ' + waylandNote(english) },
        LaunchCase { "wayland and taken with room for the keys only", left,
                     ShortcutReach::x11Windows, false, takenNote(left, english).size(),
                     takenNote(left, english) },
        LaunchCase {
            "wayland and taken, the keys grouped to make room", arrows, ShortcutReach::x11Windows,
            false,
            TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::grouped, english).size() + 1
                + waylandNote(english).size(),
            TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::grouped, english) + u' '
                + waylandNote(english) }),
    [](const testing::TestParamInfo<LaunchCase> &info) {
        // One row's name has a comma, which a test's name may not hold; it is removed after the
        // spaces have become underscores.
        return QString::fromLatin1(info.param.name).replace(u' ', u'_').remove(u',').toStdString();
    });

// The keeper over a model whose shortcut service reports `taken` at launch.
struct Launched {
    explicit Launched(const QStringList &taken, const QString &locale = QStringLiteral("en"),
                      ShortcutReach reach = ShortcutReach::everywhere)
    {
        // Locale, keys and reach are put in place before the keeper exists, since the tests read
        // its note straight after construction without any change being published.
        model->setLocale(locale);
        fixture.services.shortcuts->takenKeys = taken;
        fixture.services.shortcuts->shownReach = reach;
        // Nothing here keeps the pointer: the model is passed last as the parent, in Qt's manner,
        // and the keeper goes with it. The fitting function accepts any text, so these tests see
        // the full forms.
        new ShortcutLaunchNote(
            *model, [](const QString &) { return true; }, model.get());
    }
    // The service registered again and now reports `taken`.
    void registered(const QStringList &taken)
    {
        // The list is changed before the callback runs. The callback carries no arguments, so
        // whoever listens has to read the new state from the service.
        fixture.services.shortcuts->takenKeys = taken;
        fixture.services.shortcuts->onPublishedChange();
    }

    // Must stay above the model, whose initialiser calls makeModel() on it. The same order
    // destroys the model first.
    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel();
};

TEST(ShortcutLaunchNote, followsTheRegistrationsAndGoesWhenNothingIsTaken)
{
    Launched launched(arrows);
    AppModel &model = *launched.model;
    EXPECT_EQ(model.listeningMessage(),
              TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::full, english));
    // Taken while a note is shown, so it includes the status line's 24 units. A shorter note must
    // keep this height; an empty one gives the 24 back.
    const double height = model.overlayHeight();

    // A new keyboard layout won three of the four back.
    launched.registered({ QStringLiteral("Ctrl+Alt+↓") });
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Taken by another program: ") + island(QStringLiteral("Ctrl+Alt+↓"))
                  + QStringLiteral(". Choose other keys on the Shortcuts page."));
    EXPECT_EQ(model.overlayHeight(), height);

    // The last one was given another key on the Shortcuts page.
    launched.registered({});
    EXPECT_EQ(model.listeningMessage(), QString());
    EXPECT_EQ(model.overlayHeight(), height - 24) << "the status line goes with the note";

    // A keymap change took one away again.
    launched.registered({ QStringLiteral("Ctrl+Alt+←") });
    EXPECT_TRUE(model.listeningMessage().contains(QStringLiteral("Ctrl+Alt+←")));
}

TEST(ShortcutLaunchNote, speaksTheInterfaceLanguage)
{
    Launched launched({ QStringLiteral("Ctrl+Alt+←") }, QStringLiteral("ar"));
    AppModel &model = *launched.model;
    EXPECT_TRUE(model.listeningMessage().startsWith(QStringLiteral("يستخدمها برنامج آخر:")));
    // Changes only the language. The service publishes nothing here, so the keeper has to rewrite
    // its note in answer to the locale itself.
    model.setLocale(QStringLiteral("en"));
    EXPECT_TRUE(model.listeningMessage().startsWith(QStringLiteral("Taken by another program:")))
        << model.listeningMessage().toStdString();
}

// French and German have the note's words of their own.
TEST(ShortcutLaunchNote, tellsAWaylandSessionInEveryInterfaceLanguage)
{
    // Only the openings are compared. The Arabic one wraps the Latin word Wayland in an isolate,
    // and the French one has a no-break space, U+00A0, before its colon, so an ordinary space
    // there would fail.
    const std::vector<std::pair<QString, QString>> languages {
        { QStringLiteral("en"), QStringLiteral("Wayland: keys act only in") },
        { QStringLiteral("ar"),
          QChar(0x2066) + QStringLiteral("Wayland") + QChar(0x2069) + QStringLiteral(": تعمل") },
        { QStringLiteral("fr"), QStringLiteral("Wayland\u00A0: raccourcis limités") },
        { QStringLiteral("de"), QStringLiteral("Wayland: Kürzel nur in") },
    };
    for (const auto &[locale, start] : languages) {
        SCOPED_TRACE(locale.toStdString());
        // A fresh model for each language, so a note left from the previous one cannot satisfy the
        // check.
        Launched launched({}, locale, ShortcutReach::x11Windows);
        EXPECT_TRUE(launched.model->listeningMessage().startsWith(start))
            << launched.model->listeningMessage().toStdString();
    }
    Launched launched({}, QStringLiteral("en"), ShortcutReach::x11Windows);
    launched.model->setLocale(QStringLiteral("de"));
    EXPECT_TRUE(launched.model->listeningMessage().startsWith(QStringLiteral("Wayland: Kürzel")))
        << "the note follows a change of language";
}

// Signing in from the Account page switches the account, which stops what
// runs even when nothing does and so clears the status line: the keys are
// still taken and the note is back on that line.
TEST(ShortcutLaunchNote, staysAfterASignIn)
{
    ModelFixture fixture;
    // Made after the fixture and therefore destroyed before it, as it refers to the fixture's
    // clock, settings, services and taskbar.
    AppModel model(AppModelEnvironment { fixture.clock, *fixture.settings, fixture.services,
                                         fixture.taskbar });
    fixture.services.shortcuts->takenKeys = arrows;
    new ShortcutLaunchNote(
        model, [](const QString &) { return true; }, &model);
    // Kept as text so that the same wording can be compared before and after the account changes.
    const QString note = TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::full, english);
    ASSERT_EQ(model.listeningMessage(), note);

    // Calls the model's handler as the sign-in service would. The phase is idle before and after,
    // so no change of phase can be relied on to bring the note back.
    fixture.services.auth->onAccountChange(QStringLiteral("signed-in@example.com"));
    EXPECT_EQ(model.phase(), SessionPhase::idle);
    EXPECT_EQ(model.listeningMessage(), note);
}

TEST(ShortcutLaunchNote, leavesAnotherStatusAlone)
{
    Launched launched({});
    AppModel &model = *launched.model;
    EXPECT_EQ(model.listeningMessage(), QString());
    // Written by somebody else while the keeper has no note of its own. From here on a report of
    // taken keys must not replace it, and a report of none must not clear it.
    model.setListeningMessage(QStringLiteral("Complete the audio check before your interview."));
    launched.registered(arrows);
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
    launched.registered({});
    EXPECT_EQ(model.listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
}

// What the panel's status line reads of the model.
QString statusLine(const AppModel &model)
{
    // Puts the session's own state beside listeningMessage, because while a session runs the
    // panel's wording comes from preparation, phase and sources, not from the note alone.
    return StatusLineState::from({ model.listeningMessage(), model.preparingListening(),
                                   model.phase(), model.sourceSet() },
                                 english)
        .message;
}

// What the shortcut service reports at launch, and the note it gives.
struct NoteKind {
    const char *name;
    QStringList taken;
    ShortcutReach reach;
    // Empty when there is nothing to report; the session tests then check that no note appears out
    // of nowhere after a session.
    QString note;
};

// A session brought to one step of its life, and what the line then says
// while it runs; nothing when it has none to run.
struct SessionStep {
    const char *name;
    // Drives a fresh session to the step with its public calls, closing a gate of a fake service
    // first where the step would otherwise pass at once.
    std::function<void(SessionFixture &, SessionModel &)> reach;
    std::optional<QString> running;
};

// The parameter is a tuple, which GoogleTest prints element by element, so both element types have
// an overload of their own.
void PrintTo(const NoteKind &kind, std::ostream *out)
{
    *out << kind.name;
}

void PrintTo(const SessionStep &step, std::ostream *out)
{
    *out << step.name;
}

// Uses arrows and the note functions at start-up. That works because arrows is defined earlier in
// the same file and is therefore initialised first.
const std::vector<NoteKind> noteKinds {
    { "taken keys", arrows, ShortcutReach::everywhere, takenNote(arrows, english) },
    { "wayland reach", {}, ShortcutReach::x11Windows, waylandNote(english) },
    { "no note", {}, ShortcutReach::everywhere, {} },
};

// Steps with a running text expect the session's words; those with std::nullopt leave no session
// running and expect the note again.
const std::vector<SessionStep> sessionSteps {
    { "preparing",
      [](SessionFixture &fixture, SessionModel &model) {
          // Holds the screen service's loading, so toggleListening() cannot get beyond preparation
          // and the state can be looked at.
          fixture.services.screen->loadGate = closedGate();
          model.toggleListening();
          // A fatal assertion leaves only this function, which must return void for it. The test
          // body goes on after a failure here, so a later mismatch may merely follow from this
          // one.
          ASSERT_TRUE(model.preparingListening());
      },
      QStringLiteral("Connecting…") },
    { "starting",
      [](SessionFixture &fixture, SessionModel &model) {
          // Holds the registration, which keeps start() in the starting phase. With this gate left
          // alone, the next step gets to listening by the same call.
          fixture.services.auth->registerGate = closedGate();
          model.start();
          ASSERT_EQ(model.phase(), SessionPhase::starting);
      },
      QStringLiteral("Connecting…") },
    { "listening",
      [](SessionFixture &, SessionModel &model) {
          model.start();
          ASSERT_EQ(model.phase(), SessionPhase::listening);
      },
      QStringLiteral("Listening to you and computer audio") },
    { "paused",
      [](SessionFixture &, SessionModel &model) {
          model.start();
          model.pause();
          ASSERT_EQ(model.phase(), SessionPhase::paused);
      },
      QStringLiteral("Paused") },
    { "resumed",
      [](SessionFixture &, SessionModel &model) {
          model.start();
          model.pause();
          model.resume();
          ASSERT_EQ(model.phase(), SessionPhase::listening);
      },
      QStringLiteral("Listening to you and computer audio") },
    { "stopping",
      [](SessionFixture &fixture, SessionModel &model) {
          model.start();
          // Closed only after start(), just ahead of stop(), so that the session is caught while
          // it waits for the capture to end.
          fixture.services.capture->stopGate = closedGate();
          model.stop();
          ASSERT_EQ(model.phase(), SessionPhase::stopping);
      },
      QStringLiteral("Finishing…") },
    { "stopped",
      [](SessionFixture &, SessionModel &model) {
          model.start();
          model.stop();
          ASSERT_EQ(model.phase(), SessionPhase::completed);
      },
      std::nullopt },
    { "preparation abandoned",
      [](SessionFixture &fixture, SessionModel &model) {
          fixture.services.screen->loadGate = closedGate();
          model.toggleListening();
          // The second toggle gives up the preparation while the gate is still closed. The test
          // opens the gate afterwards.
          model.toggleListening();
          ASSERT_FALSE(model.preparingListening());
      },
      std::nullopt },
    { "idle", [](SessionFixture &, SessionModel &) {}, std::nullopt },
};

class LaunchNoteAndSession : public testing::TestWithParam<std::tuple<NoteKind, SessionStep>> { };

// The note belongs to the line while no session starts or runs; a session's
// line says what the session does.
TEST_P(LaunchNoteAndSession, theLineSaysWhatTheSessionDoesAndTheNoteOnlyWhenNoneRuns)
{
    const auto &[kind, step] = GetParam();
    SessionFixture fixture;
    auto model = fixture.makeSession();
    // Set before the keeper is made, so the note is already on the line when the session takes its
    // step.
    fixture.services.shortcuts->takenKeys = kind.taken;
    fixture.services.shortcuts->shownReach = kind.reach;
    new ShortcutLaunchNote(
        *model, [](const QString &) { return true; }, model.get());
    // Proves the starting point: without a note here, its absence during the session would say
    // nothing about the keeper.
    ASSERT_EQ(model->listeningMessage().toStdString(), kind.note.toStdString());

    step.reach(fixture, *model);
    // While a session runs, the panel's finished line is compared. With none running, the model's
    // message is read directly, as this is where the keeper must have put the note back.
    if (step.running)
        EXPECT_EQ(statusLine(*model).toStdString(), step.running->toStdString());
    else
        EXPECT_EQ(model->listeningMessage().toStdString(), kind.note.toStdString());

    // Held work ends before the model goes.
    for (const FakeGate &gate :
         { fixture.services.screen->loadGate, fixture.services.auth->registerGate,
           fixture.services.capture->stopGate }) {
        // A step closes at most one of the three, and a gate that was not set is null and skipped.
        if (gate)
            gate->open();
    }
}

// Three kinds of note with nine steps give 27 tests, so a new step is tried against both notes and
// against no note without further code.
INSTANTIATE_TEST_SUITE_P(
    ShortcutLaunchNote, LaunchNoteAndSession,
    testing::Combine(testing::ValuesIn(noteKinds), testing::ValuesIn(sessionSteps)),
    [](const testing::TestParamInfo<std::tuple<NoteKind, SessionStep>> &info) {
        // Joins both names, so "taken keys" with "preparing" becomes taken_keys_while_preparing
        // once the spaces are replaced.
        std::string name
            = std::string(std::get<0>(info.param).name) + " while " + std::get<1>(info.param).name;
        // The cast is needed because std::isalnum is undefined for negative values, which a plain
        // char can hold.
        std::ranges::replace_if(
            name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

// Speech arrives many times a second, and each change of the line redoes the
// panel: with a note waiting, the speech of a running session leaves the line
// as it is.
TEST(ShortcutLaunchNote, speechWhileListeningLeavesTheLineAlone)
{
    SessionFixture fixture;
    auto model = fixture.makeSession();
    fixture.services.shortcuts->takenKeys = arrows;
    new ShortcutLaunchNote(
        *model, [](const QString &) { return true; }, model.get());
    model->start();
    ASSERT_EQ(model->phase(), SessionPhase::listening);

    // Attached only once the session listens, so changes made while starting are not counted.
    QSignalSpy changes(model.get(), &AppModel::listeningMessageChanged);
    // Five transcript events with the same words, the flag running false, true, false, true,
    // false, so both kinds of event are covered.
    for (int message = 0; message < 5; ++message)
        fixture.live(0).event(
            transcriptEvent(QStringLiteral("Tell me about a project you led."), message % 2 == 1));
    // Looking at the final text would not be enough: a note written and cleared again would end
    // the same but still send signals.
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(statusLine(*model).toStdString(), "Listening to you and computer audio");

    model->stop();
    EXPECT_EQ(model->listeningMessage().toStdString(), takenNote(arrows, english).toStdString())
        << "the note is back once the session has ended";
}

} // namespace

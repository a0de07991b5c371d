/*
 * Checks the note that guideShortcuts returns for a step, given the shortcuts already taken and
 * how far shortcuts reach. One parameterized test runs every row and compares only the note.
 * Expected texts are built by ShortcutReachNote and TakenShortcutsNote themselves, so the rows fix
 * when a note appears and how its parts are ordered, not its wording.
 */
#include "guide/GuideShortcuts.h"

#include "model/ShortcutReachNote.h"
#include "model/TakenShortcutsNote.h"

#include <gtest/gtest.h>

namespace {

// Serves as the translator: it returns the source text and ignores the second argument, so
// expected and actual notes share one language.
QString english(const QString &text, const QString &)
{
    return text;
}

const std::map<ShortcutAction, QString> defaults {
    { ShortcutAction::toggle, QStringLiteral("Ctrl+Alt+Space") },
    { ShortcutAction::focus, QStringLiteral("Ctrl+Alt+Return") },
    { ShortcutAction::left, QStringLiteral("Ctrl+Alt+←") },
    { ShortcutAction::right, QStringLiteral("Ctrl+Alt+→") },
    { ShortcutAction::up, QStringLiteral("Ctrl+Alt+↑") },
    { ShortcutAction::down, QStringLiteral("Ctrl+Alt+↓") },
};

QString reachNote(ShortcutReach reach)
{
    return ShortcutReachNote::text(reach, ShortcutReachNote::Form::full, english);
}

struct NoteCase {
    const char *name;
    int step;
    QStringList taken;
    ShortcutReach reach;
    // Empty where no note is expected; QString compares null and empty as equal.
    QString note;
};

void PrintTo(const NoteCase &row, std::ostream *out)
{
    *out << row.name;
}

class GuideShortcutNote : public testing::TestWithParam<NoteCase> { };

// The steps that teach the shortcuts say where they act; a key with no
// display to be grabbed on is never told as held by another program.
TEST_P(GuideShortcutNote, theKeyStepsSayWhereTheShortcutsAct)
{
    const NoteCase &row = GetParam();
    EXPECT_EQ(guideShortcuts(row.step, defaults, row.taken, row.reach, english).note, row.note);
}

// The same text as the default for ShortcutAction::left, so the row using it has one of the
// guide's own keys taken.
const QStringList left { QStringLiteral("Ctrl+Alt+←") };

// When both notes apply, the taken keys come first, then one space, then the reach.
INSTANTIATE_TEST_SUITE_P(
    Rows, GuideShortcutNote,
    testing::Values(
        NoteCase { "X11NothingToSay", 4, {}, ShortcutReach::everywhere, {} },
        NoteCase { "WaylandOnTheShowStep",
                   3,
                   {},
                   ShortcutReach::x11Windows,
                   reachNote(ShortcutReach::x11Windows) },
        NoteCase { "WaylandOnTheMoveStep",
                   4,
                   {},
                   ShortcutReach::x11Windows,
                   reachNote(ShortcutReach::x11Windows) },
        NoteCase { "WaylandNotOnOtherSteps", 5, {}, ShortcutReach::x11Windows, {} },
        NoteCase { "WaylandAfterTheTakenKeys", 4, left, ShortcutReach::x11Windows,
                   TakenShortcutsNote::text(left, TakenShortcutsNote::Form::full, english) + u' '
                       + reachNote(ShortcutReach::x11Windows) },
        NoteCase { "NoDisplay", 3, {}, ShortcutReach::nowhere, reachNote(ShortcutReach::nowhere) }),
    [](const testing::TestParamInfo<NoteCase> &info) { return std::string(info.param.name); });

} // namespace

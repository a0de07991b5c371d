/*
 * Checks the texts and states derived from session records, the account and the shortcuts, by
 * calling the functions with plain values and no window. Durations, notes and sign-in are tables
 * that run through one test body each; captions, source lists and shortcuts have a test of their
 * own. The notes test builds a real record and corrects its transcript, so staleness comes from
 * actual revisions rather than from a flag.
 */
#include "CaseName.h"

#include "window/AccountSignIn.h"
#include "window/RecordTexts.h"
#include "window/ShortcutsPageState.h"

#include "UuidText.h"

#include <gtest/gtest.h>

namespace {

struct DurationCase {
    const char *name;
    double seconds;
    const char *shown;
};

void PrintTo(const DurationCase &row, std::ostream *out)
{
    *out << row.name;
}

class Duration : public testing::TestWithParam<DurationCase> { };

TEST_P(Duration, showsWholeSecondsWithTheFractionDropped)
{
    EXPECT_EQ(RecordTexts::duration(GetParam().seconds), QString::fromUtf8(GetParam().shown));
}

// Fractions are cut off, not rounded: 59.9 gives 59 and 95.7 gives 95. Seconds are never turned
// into minutes or hours, so 7200 stays "7200s".
INSTANTIATE_TEST_SUITE_P(Card, Duration,
                         testing::Values(DurationCase { "zero", 0, "· 0s" },
                                         DurationCase { "just under a minute", 59.9, "· 59s" },
                                         DurationCase { "fraction dropped", 95.7, "· 95s" },
                                         DurationCase { "whole hours", 7200, "· 7200s" }),
                         CaseName());

// The id is the same in each call, so the tests can spell out the short form that ends a caption.
TranscriptSegment segmentAt(qint64 startMS, Track track)
{
    TranscriptSegment segment;
    segment.id = QUuid(QStringLiteral("{3f2a91c0-1111-2222-3333-444455556666}"));
    segment.startMS = startMS;
    segment.track = track;
    return segment;
}

TEST(RecordTexts, captionsAndSourcesUseTheUpperCaseFirstGroup)
{
    // 12999 ms shows as 12s, where rounding would give 13s. The first group of the id, "3f2a91c0",
    // is put in upper case.
    EXPECT_EQ(RecordTexts::caption(QStringLiteral("You"), segmentAt(12999, Track::microphone)),
              QStringLiteral("You · 12s · 3F2A91C0"));
    EXPECT_EQ(RecordTexts::caption(QStringLiteral("Remote audio"), segmentAt(0, Track::system)),
              QStringLiteral("Remote audio · 0s · 3F2A91C0"));
    const QUuid second(QStringLiteral("{0000abcd-0000-0000-0000-000000000000}"));
    // An id given twice is listed twice, in the order passed, and the leading zeros of "0000abcd"
    // are kept.
    EXPECT_EQ(RecordTexts::sources({ segmentAt(0, Track::system).id, second, second }),
              QStringLiteral("↳ 3F2A91C0 · ↳ 0000ABCD · ↳ 0000ABCD"));
    // Without ids the text is empty, with no arrow left standing alone.
    EXPECT_EQ(RecordTexts::sources({}), QString());
}

// The transcript starts at revision 1 and each correction adds one, so two corrections lead to
// revision 3, and notes made from revision 3 are fresh. `notesRevision` is ignored when `hasNotes`
// is false.
struct NotesCase {
    const char *name;
    bool hasNotes;
    qint64 notesRevision;
    qint64 corrections;
    bool isExample;
    bool withFinal;
    bool stale;
    bool requestable;
};

void PrintTo(const NotesCase &row, std::ostream *out)
{
    *out << row.name;
}

class NotesState : public testing::TestWithParam<NotesCase> { };

TEST_P(NotesState, staleTagAndGenerateButtonFollowTheRecord)
{
    const NotesCase &row = GetParam();
    SessionRecord record(QStringLiteral("Interview"), QStringLiteral("live"),
                         QDateTime::currentDateTimeUtc(), row.isExample);
    TranscriptSegment final;
    final.text = QStringLiteral("Hello");
    // `final` is a keyword only in certain places in C++, so it can name both the variable and the
    // field.
    final.final = row.withFinal;
    record.transcript = Transcript({ final }, 1);
    // The transcript's copy of the segment has the same id, which is how the correction finds it.
    // Each round writes a different text, "Hello 0", then "Hello 1".
    for (qint64 i = 0; i < row.corrections; ++i)
        record.transcript.correct(final.id, QStringLiteral("Hello %1").arg(i));
    // Without this step the record has no notes at all, and then it is not stale, however often
    // the transcript was corrected.
    if (row.hasNotes) {
        InterviewNotes notes;
        notes.transcriptRevision = row.notesRevision;
        record.notes = notes;
    }
    EXPECT_EQ(RecordTexts::notesStale(record), row.stale);
    EXPECT_EQ(RecordTexts::notesRequestable(record), row.requestable);
}

// Asking for notes needs a final segment and a record that is not the example. Staleness plays no
// part: fresh notes can be requested again.
INSTANTIATE_TEST_SUITE_P(
    Detail, NotesState,
    testing::Values(
        NotesCase { "notes of the current revision are fresh", true, 1, 0, false, true, false,
                    true },
        NotesCase { "one correction makes them stale", true, 1, 1, false, true, true, true },
        NotesCase { "notes of the corrected revision are fresh again", true, 3, 2, false, true,
                    false, true },
        NotesCase { "no notes show no tag", false, 0, 1, false, true, false, true },
        NotesCase { "the example asks for no notes", true, 1, 0, true, true, false, false },
        NotesCase { "no final text asks for no notes", false, 0, 0, false, false, false, false }),
    CaseName());

// `realAccount` matters once `signedIn` is true, where it separates a real account from a
// synthetic one. The origin can be edited in just one row, signed out and idle; a sign-in under
// way already locks it.
struct SignInCase {
    const char *name;
    bool signedIn;
    bool realAccount;
    bool busy;
    AccountSignIn row;
    bool originEditable;
};

void PrintTo(const SignInCase &row, std::ostream *out)
{
    *out << row.name;
}

class SignInRow : public testing::TestWithParam<SignInCase> { };

TEST_P(SignInRow, followsCredentialsAndTheBusyState)
{
    const SignInCase &row = GetParam();
    const auto state = AccountSignInState::make(row.signedIn, row.realAccount, row.busy);
    // Compared as text, so that a failure prints the names of the two states.
    EXPECT_EQ(toString(state.row), toString(row.row));
    EXPECT_EQ(state.originEditable, row.originEditable);
    // The name must also convert back to the same value.
    EXPECT_EQ(accountSignInFromString(toString(row.row)), row.row);
}

INSTANTIATE_TEST_SUITE_P(Account, SignInRow,
                         testing::Values(SignInCase { "signed out and idle", false, false, false,
                                                      AccountSignIn::continueInBrowser, true },
                                         SignInCase { "browser sign-in under way", false, false,
                                                      true, AccountSignIn::waitingForBrowser,
                                                      false },
                                         SignInCase { "real account", true, true, false,
                                                      AccountSignIn::signedIn, false },
                                         SignInCase { "synthetic test account", true, false, false,
                                                      AccountSignIn::syntheticAccount, false },
                                         SignInCase { "credentials win over a busy flag", true,
                                                      true, true, AccountSignIn::signedIn, false }),
                         CaseName());

TEST(ShortcutsPageState, listsEveryActionInOrderWithItsLabelAndTypedKey)
{
    // Labels and typed keys are given for two actions each, yet every action must get a row, in
    // the order of the full action list and not of these arguments. What is not given becomes an
    // empty string.
    const auto state = ShortcutsPageState::make(
        { { ShortcutAction::toggle, QStringLiteral("Space") },
          { ShortcutAction::down, QStringLiteral("↓") } },
        { QStringLiteral("Show assistant: unavailable (10). Reassign below.") },
        { { ShortcutAction::ask, QStringLiteral("q") }, { ShortcutAction::down, QString() } });
    // Stops the test when the sizes differ, because the loop and the fixed indexes below would
    // otherwise read past the end of one of the lists.
    ASSERT_EQ(state.rows.size(), allShortcutActions.size());
    for (std::size_t i = 0; i < state.rows.size(); ++i)
        EXPECT_EQ(state.rows[i].action, allShortcutActions[i]);
    // The fixed indexes rely on the order of the action list, with `toggle` first and `ask` third.
    // Reordering that list means changing these lines too.
    EXPECT_EQ(state.rows[0].label, QStringLiteral("Space"));
    EXPECT_EQ(state.rows[1].label, QString()) << "an action without a label shows none";
    EXPECT_EQ(state.rows[2].typed, QStringLiteral("q"));
    EXPECT_EQ(state.rows[0].typed, QString()) << "an untouched field is empty";
    EXPECT_EQ(state.rows[8].typed, QString());
    EXPECT_EQ(state.conflicts.size(), 1);
}

} // namespace

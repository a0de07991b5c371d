/*
 * Checks the logic of the setup step without building a window: permissionCards() turns one set of
 * inputs into three cards, and permissionControls() turns it into the message, the settings link
 * and the consent box. Two tables feed them row by row, and each row holds the expected outcome.
 * Both functions take their texts through a translating function, so a test chooses the language
 * by passing english or arabic. Separate tests cover the order of the cards and the names of the
 * indicators.
 */
#include "CaseName.h"

#include "guide/setup/PermissionState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Plays the translator: it receives a text in both languages and returns the first, so results can
// be compared with plain English.
QString english(const QString &text, const QString &)
{
    return text;
}

QString arabic(const QString &, const QString &text)
{
    return text;
}

// One row of the card table. The vectors are read by card index without a bounds check, so each
// needs exactly three entries.
struct CardCase {
    const char *name;
    PermissionInputs inputs;
    // Status, indicator and ready of the microphone, computer-audio and
    // check cards.
    std::vector<QString> status;
    std::vector<CardIndicator> indicators;
    std::vector<bool> ready;
    // A single value is enough because the three cards are enabled or disabled together.
    bool enabled;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// CardCase. A failing row then prints its name instead of its bytes.
void PrintTo(const CardCase &row, std::ostream *out)
{
    *out << row.name;
}

// Fills the inputs that the card table varies. Left at their defaults, the arguments describe an
// idle session with nothing running and no reopen due. Consent, message and settings target keep
// the values PermissionInputs gives them.
PermissionInputs with(ListeningReadiness readiness, bool busy = false,
                      std::optional<AudioSetupAction> running = std::nullopt,
                      bool needsReopen = false, SessionPhase phase = SessionPhase::idle)
{
    PermissionInputs inputs;
    inputs.readiness = readiness;
    inputs.busy = busy;
    inputs.running = running;
    inputs.needsReopen = needsReopen;
    inputs.phase = phase;
    return inputs;
}

const QString allow = QStringLiteral("Click to allow");
const QString test = QStringLiteral("Click to test");
const QString done = QStringLiteral("Ready");
const QString reopen = QStringLiteral("Reopen & recheck");
const auto open = CardIndicator::open;
const auto spin = CardIndicator::spinner;
const auto check = CardIndicator::ready;

class PermissionCards : public testing::TestWithParam<CardCase> { };

TEST_P(PermissionCards, showTheSetupState)
{
    const CardCase &row = GetParam();
    const QList<PermissionCardState> cards = permissionCards(row.inputs, english);
    // This check ends the test at once, because with fewer cards the loop would index past the end
    // of the list.
    ASSERT_EQ(cards.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cards[i].status, row.status[i]) << i;
        EXPECT_EQ(cards[i].indicator, row.indicators[i]) << i;
        EXPECT_EQ(cards[i].ready, row.ready[i]) << i;
        EXPECT_EQ(cards[i].enabled, row.enabled) << i;
    }
}

// Status, indicator and enabled vary separately. With both sources allowed and a reopen due,
// computer audio reads Reopen & recheck, its indicator stays open and it is not ready, while the
// microphone still reads Ready. A running action changes the indicator but not the status, and it
// disables all three cards. The row names contain spaces and colons, which GoogleTest does not
// allow in test names, so CaseName() supplies the names.
INSTANTIATE_TEST_SUITE_P(
    States, PermissionCards,
    testing::Values(
        CardCase { "nothing allowed yet: the check never reads allow",
                   with(ListeningReadiness()),
                   { allow, allow, test },
                   { open, open, open },
                   { false, false, false },
                   true },
        CardCase { "everything ready",
                   with(ListeningReadiness(true, true, true)),
                   { done, done, done },
                   { check, check, check },
                   { true, true, true },
                   true },
        CardCase { "computer audio allowed but needing a reopen is not ready",
                   with(ListeningReadiness(true, true), false, std::nullopt, true),
                   { done, reopen, test },
                   { check, open, open },
                   { true, false, false },
                   true },
        CardCase { "reopen never shows on the microphone",
                   with(ListeningReadiness(false, false), false, std::nullopt, true),
                   { allow, reopen, test },
                   { open, open, open },
                   { false, false, false },
                   true },
        CardCase { "only the running card spins and all are disabled",
                   with(ListeningReadiness(true, false), true, AudioSetupAction::computerAudio),
                   { done, allow, test },
                   { check, spin, open },
                   { true, false, false },
                   false },
        CardCase { "all three spin while everything runs",
                   with(ListeningReadiness(), true, AudioSetupAction::all),
                   { allow, allow, test },
                   { spin, spin, spin },
                   { false, false, false },
                   false },
        CardCase { "a paused session disables the cards",
                   with(ListeningReadiness(true, true, true), false, std::nullopt, false,
                        SessionPhase::paused),
                   { done, done, done },
                   { check, check, check },
                   { true, true, true },
                   false },
        CardCase { "a completed session leaves them usable",
                   with(ListeningReadiness(), false, std::nullopt, false, SessionPhase::completed),
                   { allow, allow, test },
                   { open, open, open },
                   { false, false, false },
                   true }),
    CaseName());

// The tests of the table run under the States prefix, so this plain test can share the suite name.
// The order matters to callers that index the list: microphone, computer audio, check.
TEST(PermissionCards, areTheThreeActionsInOrderInEitherLanguage)
{
    const QList<PermissionCardState> cards = permissionCards(PermissionInputs(), arabic);
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards[0].action, AudioSetupAction::microphone);
    EXPECT_EQ(cards[1].action, AudioSetupAction::computerAudio);
    EXPECT_EQ(cards[2].action, AudioSetupAction::check);
    EXPECT_EQ(cards[0].symbol, QStringLiteral("mic"));
    EXPECT_EQ(cards[2].symbol, QStringLiteral("checkmark.shield"));
    EXPECT_EQ(cards[0].title, QStringLiteral("الميكروفون"));
    // The check card has its own wording, to test and not to allow, in Arabic as in English.
    EXPECT_EQ(cards[2].status, QStringLiteral("اضغط للفحص"));
    EXPECT_EQ(cards[0].status, QStringLiteral("اضغط للسماح"));
}

// One row for the controls below the cards: link and consentEnabled are expected results, the
// fields before them are inputs.
struct ControlsCase {
    const char *name;
    QString message;
    std::optional<AudioSetupAction> target;
    bool busy;
    bool link;
    bool consentEnabled;
};

void PrintTo(const ControlsCase &row, std::ostream *out)
{
    *out << row.name;
}

class PermissionControlsRows : public testing::TestWithParam<ControlsCase> { };

TEST_P(PermissionControlsRows, offerTheSettingsLinkOnlyWithAMessage)
{
    const ControlsCase &row = GetParam();
    PermissionInputs inputs;
    inputs.message = row.message;
    inputs.settingsTarget = row.target;
    inputs.busy = row.busy;
    // Consent is given in every row, so the last check shows that a locked box still reports it as
    // ticked.
    inputs.consent = true;
    const PermissionControlsState state = permissionControls(inputs, english);
    EXPECT_EQ(state.message, row.message);
    EXPECT_EQ(state.settingsLinkVisible, row.link);
    EXPECT_EQ(state.consentEnabled, row.consentEnabled);
    EXPECT_TRUE(state.consent);
}

const QString refused = QStringLiteral("Microphone access is off.");

// The link needs a message, a target and no running action; each of the last three rows takes away
// one of these. Consent is locked only by the running action.
INSTANTIATE_TEST_SUITE_P(
    Rows, PermissionControlsRows,
    testing::Values(ControlsCase { "message with a target offers the link", refused,
                                   AudioSetupAction::microphone, false, true, true },
                    ControlsCase { "message without a target has no link", refused, std::nullopt,
                                   false, false, true },
                    ControlsCase { "an empty message hides the link too", QString(),
                                   AudioSetupAction::computerAudio, false, false, true },
                    ControlsCase { "a running action hides the link and locks consent", refused,
                                   AudioSetupAction::microphone, true, false, false }),
    CaseName());

TEST(PermissionState, indicatorNamesRoundTrip)
{
    // Each indicator must come back from its own name, so a new value needs an entry in both
    // directions.
    for (auto value : { CardIndicator::spinner, CardIndicator::ready, CardIndicator::open })
        EXPECT_EQ(cardIndicatorFromString(toString(value)), value);
    // An unknown name gives no value instead of falling back to one of the indicators.
    EXPECT_EQ(cardIndicatorFromString(QStringLiteral("arrow")), std::nullopt);
}

} // namespace

/*
 * Builds models from chosen stored preferences, permissions and service settings, then checks the
 * state they start in and what they wrote back. Settings go into the fixture before makeModel,
 * because construction already acts on them. Several tests also run in preview mode, which leaves
 * the preferences as they were. Opening the store is put off until events are processed, so the
 * store tests call processEvents after construction. Callbacks held by the services are also tried
 * after the model is destroyed.
 */
#include "CaseName.h"
#include "ModelFixture.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using Stored = QMap<QString, QString>;

// Everything up to captureAuthorized is set before construction; the rest is compared afterwards.
struct LaunchCase {
    const char *name;
    // Typed values go in, but storedAfter reads them back as text: true becomes "true" and step 4
    // becomes "4".
    QVariantMap stored;
    bool preview;
    bool microphoneAuthorized;
    bool captureAuthorized;
    // Expected state after construction.
    bool tutorialVisible;
    qint64 tutorialStep;
    bool permissionSetupVisible;
    bool setupConsent;
    // The first two flags follow the microphone and capture permissions outside preview. The third
    // needs more than the stored audio check: with the microphone revoked it is false although
    // audioKey is still true. In preview the default value is expected, whatever the permissions.
    ListeningReadiness readiness;
    // Expected preferences afterwards, all of them.
    Stored storedAfter;
};

// These must match the keys the model reads and writes; a key that differs would look like a
// missing preference.
const QString consentKey = QStringLiteral("quickListeningConsent.v1");
const QString stepKey = QStringLiteral("onboarding.v2.step");
const QString completeKey = QStringLiteral("onboarding.v2.complete");
const QString inProgressKey = QStringLiteral("onboarding.v3.inProgress");
const QString audioKey = QStringLiteral("audioSetup.v1.complete");

std::vector<LaunchCase> launchCases()
{
    // With both permissions granted, these three flags are enough to keep the guide hidden.
    const QVariantMap completed { { completeKey, true }, { audioKey, true }, { consentKey, true } };
    QVariantMap completedReplaying = completed;
    completedReplaying.insert(inProgressKey, true);
    const QVariantMap completedEarlier {
        { completeKey, true }, { inProgressKey, false }, { audioKey, true }, { consentKey, true }
    };
    // Outside preview the consent is written even when nothing was stored, then as false. In the
    // revoked microphone row the guide reopens at step 1, so inProgress turns from false to true
    // and the step is stored, while complete and the audio check stay true. The preview rows
    // expect the map back unchanged.
    return {
        { "first launch shows the guide at step 0 and writes only the consent",
          {},
          false,
          true,
          true,
          true,
          0,
          true,
          false,
          ListeningReadiness(true, true, false),
          { { consentKey, QStringLiteral("false") } } },
        { "microphone revoked after the guide reopens the guide at step 1",
          completedEarlier,
          false,
          false,
          true,
          true,
          1,
          true,
          true,
          ListeningReadiness(false, true, false),
          { { completeKey, QStringLiteral("true") },
            { inProgressKey, QStringLiteral("true") },
            { audioKey, QStringLiteral("true") },
            { consentKey, QStringLiteral("true") },
            { stepKey, QStringLiteral("1") } } },
        { "everything ready keeps the guide hidden and rewrites only the consent",
          completed,
          false,
          true,
          true,
          false,
          0,
          false,
          true,
          ListeningReadiness(true, true, true),
          { { completeKey, QStringLiteral("true") },
            { audioKey, QStringLiteral("true") },
            { consentKey, QStringLiteral("true") } } },
        { "a replay left in progress shows the guide at its stored step",
          [&] {
              // Runs at once inside the list, to add a step to a copy and leave the shared map
              // alone.
              QVariantMap stored = completedReplaying;
              stored.insert(stepKey, 4);
              return stored;
          }(),
          false,
          true,
          true,
          true,
          4,
          false,
          true,
          ListeningReadiness(true, true, true),
          { { completeKey, QStringLiteral("true") },
            { inProgressKey, QStringLiteral("true") },
            { audioKey, QStringLiteral("true") },
            { consentKey, QStringLiteral("true") },
            { stepKey, QStringLiteral("4") } } },
        { "preview mode reads the guide state but writes nothing",
          QVariantMap { { completeKey, true }, { inProgressKey, false } },
          true,
          true,
          true,
          false,
          0,
          false,
          false,
          ListeningReadiness(),
          { { completeKey, QStringLiteral("true") }, { inProgressKey, QStringLiteral("false") } } },
        { "preview mode ignores the stored consent and audio check",
          completed,
          true,
          true,
          true,
          false,
          0,
          false,
          false,
          ListeningReadiness(),
          { { completeKey, QStringLiteral("true") },
            { audioKey, QStringLiteral("true") },
            { consentKey, QStringLiteral("true") } } },
    };
}

class Launch : public testing::TestWithParam<LaunchCase> { };

TEST_P(Launch, setsStateAndWritesOnlyWhatItMust)
{
    const LaunchCase &row = GetParam();
    ModelFixture fixture;
    fixture.storePreferences(row.stored);
    fixture.services.microphoneAuthorized = row.microphoneAuthorized;
    fixture.services.captureAuthorized = row.captureAuthorized;

    const auto model = fixture.makeModel(row.preview);

    EXPECT_EQ(model->tutorialVisible(), row.tutorialVisible);
    EXPECT_EQ(model->tutorialStep(), row.tutorialStep);
    EXPECT_EQ(model->permissionSetupVisible(), row.permissionSetupVisible);
    EXPECT_EQ(model->setupConsent(), row.setupConsent);
    EXPECT_EQ(model->audioReadiness(), row.readiness);
    // Compares the whole map, so an unexpected extra write fails as surely as a missing one.
    EXPECT_EQ(fixture.storedPreferences(), row.storedAfter);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LaunchCase.
void PrintTo(const LaunchCase &row, std::ostream *out)
{
    *out << row.name;
}

INSTANTIATE_TEST_SUITE_P(Preferences, Launch, testing::ValuesIn(launchCases()), CaseName());

// Nothing is stored here, so these are the built-in defaults. Construction must set them without
// running the on-change actions or touching the taskbar, which is why both logs are expected
// empty.
TEST(Construction, freshModelHasTheDocumentedInitialState)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    const auto other = fixture.makeModel();

    EXPECT_EQ(model->locale(), QStringLiteral("en"));
    EXPECT_EQ(model->appearance(), QStringLiteral("dark"));
    EXPECT_EQ(model->page(), QStringLiteral("prepare"));
    EXPECT_FALSE(model->presentation().panelVisible());
    EXPECT_FALSE(model->presentation().exclusionRequested());
    EXPECT_EQ(model->phase(), SessionPhase::idle);
    EXPECT_EQ(model->mode(), QStringLiteral("capture-check"));
    EXPECT_TRUE(model->microphone());
    EXPECT_FALSE(model->systemAudio());
    EXPECT_FALSE(model->acknowledged());
    EXPECT_TRUE(model->automaticHelp());
    EXPECT_EQ(model->automaticStatus(), QStringLiteral("Listening — waiting for a question"));
    EXPECT_TRUE(model->showDock());
    EXPECT_FALSE(model->busy());
    EXPECT_FALSE(model->error().has_value());
    EXPECT_FALSE(model->notice().has_value());
    EXPECT_NE(model->answerTurnID(), other->answerTurnID()) << "each model draws its own";
    EXPECT_TRUE(model->calls.empty()) << "no on-change action runs for initial values";
    EXPECT_TRUE(fixture.taskbar.presence.empty());
}

// The capital in Light has to survive, so the model must not normalise or reject the text. The
// locale is taken the same way, and ar also turns the layout right to left.
TEST(Construction, storedTextsAreTakenAsTheyAre)
{
    ModelFixture fixture;
    fixture.storePreferences({ { QStringLiteral("locale"), QStringLiteral("ar") },
                               { QStringLiteral("appearance"), QStringLiteral("Light") },
                               { QStringLiteral("captureExclusionRequested.v1"), true } });
    const auto model = fixture.makeModel();

    EXPECT_EQ(model->locale(), QStringLiteral("ar"));
    EXPECT_TRUE(model->isRightToLeft());
    EXPECT_EQ(model->appearance(), QStringLiteral("Light"));
    EXPECT_TRUE(model->presentation().exclusionRequested());
}

// The made list is compared whole, so a service made twice or out of turn fails. The order is the
// same in preview, which still creates the services but skips loading credentials.
TEST(Construction, makesServicesInOrderAndLoadsCredentialsOnlyOutsidePreview)
{
    for (const bool preview : { false, true }) {
        ModelFixture fixture;
        const auto model = fixture.makeModel(preview);
        EXPECT_EQ(fixture.services.made,
                  (std::vector<QString> { QStringLiteral("screen"), QStringLiteral("capture"),
                                          QStringLiteral("shortcuts"), QStringLiteral("auth") }));
        EXPECT_EQ(fixture.services.auth->loadedStoredCredentials, !preview);
        EXPECT_TRUE(fixture.services.capture->readerWaiting()) << "the audio consumer runs";
        if (preview) {
            // An ASSERT, because front() on an empty list is undefined.
            ASSERT_EQ(model->records().size(), 1);
            EXPECT_TRUE(model->records().front().isExample);
        } else {
            EXPECT_TRUE(model->records().isEmpty());
        }
    }
}

TEST(Construction, serviceCallbacksReachTheModelAndNothingOnceItIsGone)
{
    for (const bool preview : { false, true }) {
        ModelFixture fixture;
        auto model = fixture.makeModel(preview);
        // Copies of the callbacks, so that they can still be called once the model is gone.
        const auto failure = fixture.services.capture->onFailure;
        const auto microphoneFailure = fixture.services.capture->onMicrophoneFailure;
        const auto shortcut = fixture.services.shortcuts->action;
        const auto accountChange = fixture.services.auth->onAccountChange;
        ASSERT_TRUE(failure && microphoneFailure && shortcut && accountChange);

        // While the guide shows, the stop shortcut would go to it and never reach the session.
        model->setTutorialVisible(false);
        model->calls.clear();
        // Both tracks fail through the one entry, each named.
        failure(AudioSourceFailure { QStringLiteral("org.pulseaudio"), 6 });
        microphoneFailure(AudioSourceFailure { QStringLiteral("org.pulseaudio"), 5 });
        shortcut(ShortcutAction::stop, false);
        accountChange(QStringLiteral("user-1"));
        EXPECT_EQ(
            model->calls,
            (std::vector<QString> { QStringLiteral("handleCaptureFailure"),
                                    QStringLiteral("handleCaptureFailure"), QStringLiteral("stop"),
                                    QStringLiteral("switchAccount") }));
        // The order follows the calls above: the first callback stands for the system track, the
        // second for the microphone. Codes 6 and 5 tell the two failures apart.
        EXPECT_EQ(model->failedTracks, (std::vector<Track> { Track::system, Track::microphone }));
        ASSERT_EQ(model->captureFailures.size(), 2);
        EXPECT_EQ(model->captureFailures[0].code, 6);
        EXPECT_EQ(model->captureFailures[1].code, 5);

        // No expectation follows: the calls must simply do nothing. Using the destroyed model
        // would be undefined behaviour, so each callback has to notice that it is gone.
        model.reset();
        failure(AudioSourceFailure { QStringLiteral("org.pulseaudio"), 6 });
        microphoneFailure(AudioSourceFailure { QStringLiteral("org.pulseaudio"), 5 });
        shortcut(ShortcutAction::stop, false);
        accountChange(std::nullopt);
    }
}

TEST(Construction, opensTheStoreAfterConstructionOutsidePreviewOnly)
{
    struct Case {
        const char *name;
        bool preview;
        std::optional<QString> account;
        // Text from the store that is appended to a fixed opening sentence, giving the error
        // expected in the third row. The attempt is still recorded, so opened is not empty there.
        std::optional<QString> failure;
        std::vector<QString> opened;
        std::optional<QString> error;
    };
    const std::vector<Case> cases {
        { "signed out opens the local device's store",
          false,
          std::nullopt,
          std::nullopt,
          { QStringLiteral("local-device") },
          std::nullopt },
        { "signed in opens the account's store",
          false,
          QStringLiteral("https://api.tesrano.com:user-1"),
          std::nullopt,
          { QStringLiteral("https://api.tesrano.com:user-1") },
          std::nullopt },
        { "a failed opening is shown",
          false,
          std::nullopt,
          QStringLiteral("The keyring is locked."),
          { QStringLiteral("local-device") },
          QStringLiteral("Local storage could not be opened. The keyring is locked.") },
        { "preview mode opens no store", true, std::nullopt, std::nullopt, {}, std::nullopt },
    };
    for (const Case &row : cases) {
        ModelFixture fixture;
        fixture.services.accountOwner = row.account;
        fixture.services.storeFailure = row.failure;
        const auto model = fixture.makeModel(row.preview);
        EXPECT_TRUE(fixture.services.storesOpened.empty())
            << row.name << ": the opening waits until construction has returned";

        // Handles the events already pending, which include the queued opening.
        QCoreApplication::processEvents();
        EXPECT_EQ(fixture.services.storesOpened, row.opened) << row.name;
        EXPECT_EQ(model->error(), row.error) << row.name;
    }
}

TEST(Construction, storeOpeningFindsAModelThatIsGoneAndDoesNothing)
{
    ModelFixture fixture;
    auto model = fixture.makeModel();
    // Destroyed while the opening is still pending. Processing events before this line would open
    // the store and defeat the test.
    model.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(fixture.services.storesOpened.empty());
}

} // namespace

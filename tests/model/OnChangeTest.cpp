/*
 * Checks what the model's setters do beyond keeping a value: which preference they write, which
 * signals they send and in what order, and which other state they change along the way. Each test
 * or table row starts from a new ModelFixture, acts on a SpyAppModel and then reads the stored
 * settings, the signal counts, the logged calls or the fake taskbar. The taskbar steps are the
 * exception to fresh state, as they run in sequence on one model. Preferences are compared as
 * text, so a stored true appears as "true" and a stored 7 as "7".
 */
#include "CaseName.h"
#include "ModelFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Stored = QMap<QString, QString>;

// One assignment and the preference it must leave behind.
struct WriteCase {
    const char *name;
    bool preview;
    // Takes the base class, so a row can use just what AppModel itself offers and not the log of
    // the spy.
    std::function<void(AppModel &)> assign;
    QString key;
    std::optional<QString> stored; // absent: the key must not be written
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriteCase. A failing row is then reported by its name instead of a dump of its bytes.
void PrintTo(const WriteCase &row, std::ostream *out)
{
    *out << row.name;
}

std::vector<WriteCase> writeCases()
{
    // Rows come in pairs, the same assignment without and with preview. In preview the key must
    // stay absent, except for the appearance, which is written both times. The toggle rows store
    // "true" after one call, so they depend on capture exclusion being off in a new model.
    return {
        { "locale is stored", false, [](AppModel &m) { m.setLocale(QStringLiteral("de")); },
          QStringLiteral("locale"), QStringLiteral("de") },
        { "locale is not stored in preview", true,
          [](AppModel &m) { m.setLocale(QStringLiteral("de")); }, QStringLiteral("locale"),
          std::nullopt },
        { "appearance is stored", false,
          [](AppModel &m) { m.setAppearance(QStringLiteral("light")); },
          QStringLiteral("appearance"), QStringLiteral("light") },
        { "appearance is stored in preview too", true,
          [](AppModel &m) { m.setAppearance(QStringLiteral("light")); },
          QStringLiteral("appearance"), QStringLiteral("light") },
        { "consent is stored", false, [](AppModel &m) { m.setSetupConsent(true); },
          QStringLiteral("quickListeningConsent.v1"), QStringLiteral("true") },
        { "consent is not stored in preview", true, [](AppModel &m) { m.setSetupConsent(true); },
          QStringLiteral("quickListeningConsent.v1"), std::nullopt },
        { "guide step is stored", false, [](AppModel &m) { m.setTutorialStep(7); },
          QStringLiteral("onboarding.v2.step"), QStringLiteral("7") },
        { "guide step is not stored in preview", true, [](AppModel &m) { m.setTutorialStep(7); },
          QStringLiteral("onboarding.v2.step"), std::nullopt },
        { "guide visibility is stored", false, [](AppModel &m) { m.setTutorialVisible(false); },
          QStringLiteral("onboarding.v3.inProgress"), QStringLiteral("false") },
        { "guide visibility is not stored in preview", true,
          [](AppModel &m) { m.setTutorialVisible(false); },
          QStringLiteral("onboarding.v3.inProgress"), std::nullopt },
        { "capture exclusion toggle is stored", false,
          [](AppModel &m) { m.toggleCaptureExclusion(); },
          QStringLiteral("captureExclusionRequested.v1"), QStringLiteral("true") },
        { "capture exclusion toggle is not stored in preview", true,
          [](AppModel &m) { m.toggleCaptureExclusion(); },
          QStringLiteral("captureExclusionRequested.v1"), std::nullopt },
    };
}

class PreferenceWrite : public testing::TestWithParam<WriteCase> { };

TEST_P(PreferenceWrite, storesOnEveryAssignmentUnlessPreview)
{
    const WriteCase &row = GetParam();
    ModelFixture fixture;
    const auto model = fixture.makeModel(row.preview);
    // Drops whatever making the model may have stored under this key. Without this, a value left
    // from construction could pass for the one the assignment should write, or fail a preview row
    // that wrote nothing.
    fixture.settings->remove(row.key);

    row.assign(*model);
    const Stored stored = fixture.storedPreferences();
    // Asks contains() first because value() gives an empty string for a missing key, which could
    // not be told from a stored empty text.
    EXPECT_EQ(stored.contains(row.key) ? std::optional(stored.value(row.key)) : std::nullopt,
              row.stored);
}

INSTANTIATE_TEST_SUITE_P(OnChange, PreferenceWrite, testing::ValuesIn(writeCases()), CaseName());

TEST(OnChange, equalValueStillNotifiesAndStoresAgain)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    QSignalSpy localeChanged(model.get(), &AppModel::localeChanged);
    QSignalSpy pageChanged(model.get(), &AppModel::pageChanged);

    // The locale is assigned the value it already has, so a leftover entry would prove nothing.
    // With the key gone, finding "en" at the end shows that the equal assignment wrote it again.
    fixture.settings->remove(QStringLiteral("locale"));
    model->setLocale(model->locale());
    model->setPage(model->page());

    EXPECT_EQ(localeChanged.count(), 1);
    EXPECT_EQ(pageChanged.count(), 1);
    EXPECT_EQ(fixture.storedPreferences().value(QStringLiteral("locale")), QStringLiteral("en"));
}

TEST(OnChange, inPlaceChangeNotifiesOnceAndAddsNoDuplicate)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    QSignalSpy changed(model.get(), &AppModel::tutorialInteractionsChanged);

    model->insertTutorialInteraction(QStringLiteral("sharing"));
    model->insertTutorialInteraction(QStringLiteral("sharing"));

    // The second insertion leaves the set as it was but still sends its signal, so two calls give
    // two signals and one element.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(model->tutorialInteractions(), QSet<QString> { QStringLiteral("sharing") });
}

TEST(OnChange, permissionSetupReopensOnlyAHiddenGuide)
{
    // guideVisible and step describe the guide before the call, assigned is the value given to
    // setPermissionSetupVisible, and the last two fields are the guide afterwards.
    struct Case {
        const char *name;
        bool guideVisible;
        qint64 step;
        bool assigned;
        bool visibleAfter;
        qint64 stepAfter;
    };
    const std::vector<Case> cases {
        { "a visible guide keeps its step", true, 5, true, true, 5 },
        { "a hidden guide reopens at step 1", false, 5, true, true, 1 },
        { "false never hides the guide", true, 5, false, true, 5 },
        { "false leaves a hidden guide hidden", false, 5, false, false, 5 },
    };
    for (const Case &row : cases) {
        ModelFixture fixture;
        const auto model = fixture.makeModel();
        model->setTutorialVisible(row.guideVisible);
        model->setTutorialStep(row.step);
        // Already true before: the assignment still acts.
        model->setPermissionSetupVisible(true);
        // The call above may already have reopened the guide, so its state is put back before the
        // call under test. In the second row the guide starts hidden at step 5, becomes visible at
        // step 1, is set back to hidden at 5, and must go to visible at 1 once more.
        model->setTutorialVisible(row.guideVisible);
        model->setTutorialStep(row.step);

        model->setPermissionSetupVisible(row.assigned);
        EXPECT_EQ(model->tutorialVisible(), row.visibleAfter) << row.name;
        EXPECT_EQ(model->tutorialStep(), row.stepAfter) << row.name;
        // The same outcome is looked up in the settings too, so a change that reaches the model's
        // state but not the preferences fails.
        const Stored stored = fixture.storedPreferences();
        EXPECT_EQ(stored.value(QStringLiteral("onboarding.v2.step")),
                  QString::number(row.stepAfter))
            << row.name;
        EXPECT_EQ(stored.value(QStringLiteral("onboarding.v3.inProgress")),
                  row.visibleAfter ? QStringLiteral("true") : QStringLiteral("false"))
            << row.name;
    }
}

TEST(OnChange, permissionSetupStoresTheStepBeforeTheVisibility)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    // A visible guide would keep its step and give no step signal. It is hidden before the
    // connections are made, so this change does not enter the recorded order.
    model->setTutorialVisible(false);
    std::vector<QString> order;
    QObject::connect(model.get(), &AppModel::tutorialStepChanged,
                     [&] { order.push_back(QStringLiteral("step")); });
    QObject::connect(model.get(), &AppModel::tutorialVisibleChanged,
                     [&] { order.push_back(QStringLiteral("visible")); });

    model->setPermissionSetupVisible(true);
    // The order is observed through the change signals. Comparing the whole vector also catches a
    // missing, repeated or additional signal.
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("step"), QStringLiteral("visible") }));
}

TEST(OnChange, automaticHelpCancelsTheCheckAndSetsItsStatusEveryTime)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    // Each value comes twice in a row, so the second true and the second false change nothing and
    // must still cancel the check and set the status.
    for (const bool on : { true, true, false, false }) {
        model->calls.clear();
        model->setAutomaticHelp(on);
        // The spy logs the cancellation and returns no task, so there is nothing to wait for. An
        // exact match with the one-entry log also rules out calls to the other logged operations.
        EXPECT_EQ(model->calls, std::vector<QString> { QStringLiteral("cancelAutomaticHelp") });
        EXPECT_EQ(model->automaticStatus(),
                  on ? QStringLiteral("Waiting for a completed question")
                     : QStringLiteral("Automatic help is off"));
    }
}

TEST(OnChange, taskbarPresenceFollowsShowDockAloneAndStaysWithoutATray)
{
    struct Step {
        const char *name;
        std::function<void(AppModel &)> act;
        bool shown;
    };
    // The steps build on each other, so they can't be reordered or run alone. The entry is shown
    // when show dock is true or there is no tray: step one has neither dock nor tray and shows it,
    // step two adds the tray and removes it. Capture exclusion has no say, as steps four and six
    // keep the result of the step before them.
    const std::vector<Step> steps {
        { "without a tray show dock false keeps the entry",
          [](AppModel &m) { m.setShowDock(false); }, true },
        { "a tray appearing lets show dock false remove it",
          [](AppModel &m) { m.setTrayAvailable(true); }, false },
        { "show dock true shows it", [](AppModel &m) { m.setShowDock(true); }, true },
        { "turning exclusion on keeps it", [](AppModel &m) { m.toggleCaptureExclusion(); }, true },
        { "show dock false while excluded removes it", [](AppModel &m) { m.setShowDock(false); },
          false },
        { "turning exclusion off leaves it removed",
          [](AppModel &m) { m.toggleCaptureExclusion(); }, false },
        { "the tray going away brings it back", [](AppModel &m) { m.setTrayAvailable(false); },
          true },
    };
    ModelFixture fixture;
    const auto model = fixture.makeModel();
    for (const Step &step : steps) {
        // Cleared before each step, so the comparison demands exactly one report per step, even
        // where the result stays the same, as in steps three and four.
        fixture.taskbar.presence.clear();
        step.act(*model);
        EXPECT_EQ(fixture.taskbar.presence, std::vector<bool> { step.shown }) << step.name;
    }
}

} // namespace

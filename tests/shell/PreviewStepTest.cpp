// The preview script as data: its order, its waits and the states it puts
// the model in, without a display.

#include "shell/PreviewStep.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace {

// One image of the script and the model's state right after its step. The first fields describe
// the step itself, the rest are read from the model.
struct ExpectedState {
    QString file;
    PreviewView view;
    double waitSeconds;
    QString locale;
    bool tutorialVisible;
    QString page;
    SessionPhase phase;
    QString answerQuestion;
    bool answerShown;
    // Counts the turns kept before the current one, so it is 0 for the first answer and 1 after
    // the follow-up.
    qsizetype earlierTurns;
    PreviewFrame frame = PreviewFrame::asShown;
};

class PreviewStepTest : public ::testing::Test {
protected:
    // The raw pointer is taken before the move, because the model owns the overlay afterwards and
    // the unique_ptr here is left empty. The tests use it only to look at what was shown.
    PreviewStepTest()
    {
        model = fixture.makeModel(true);
        auto installed = std::make_unique<FakeOverlay>();
        overlay = installed.get();
        model->installOverlay(std::move(installed));
    }

    // Declared before the model so that it is destroyed after it: members go in reverse order, and
    // the model was made from this fixture.
    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model;
    FakeOverlay *overlay = nullptr;
};

} // namespace

TEST_F(PreviewStepTest, eachStepLeavesTheModelInTheStateItsImageShows)
{
    using enum PreviewView;
    const QString a = PreviewStep::questionA();
    const QString b = PreviewStep::questionB();
    const QString main = QStringLiteral("prepare");
    const QString sessions = QStringLiteral("sessions");
    const QString en = QStringLiteral("en");
    const QString ar = QStringLiteral("ar");
    // Built before any step runs, so the first row's model->page() is the page of the fresh model:
    // the first step must leave it alone. Later rows name their page outright.
    const std::vector<ExpectedState> expected {
        { QStringLiteral("onboarding-en.png"),
          mainContent,
          0.12,
          en,
          true,
          model->page(),
          SessionPhase::idle,
          {},
          false,
          0 },
        { QStringLiteral("prepare-en.png"),
          mainContent,
          0.12,
          en,
          false,
          main,
          SessionPhase::idle,
          {},
          false,
          0 },
        { QStringLiteral("onboarding-ar.png"),
          mainContent,
          0.12,
          ar,
          true,
          main,
          SessionPhase::idle,
          {},
          false,
          0 },
        { QStringLiteral("overlay-example.png"),
          panelContent,
          0.12,
          en,
          true,
          main,
          SessionPhase::idle,
          {},
          true,
          0 },
        { QStringLiteral("answer-structured.png"), panelContent, 0.4, en, true, main,
          SessionPhase::idle, a, true, 0 },
        { QStringLiteral("answer-followup.png"), panelContent, 0.6, en, true, main,
          SessionPhase::idle, b, true, 1, PreviewFrame::previousTurnEnd },
        { QStringLiteral("listening-preview.png"), panelContent, 0.25, en, false, main,
          SessionPhase::listening, b, false, 0 },
        { QStringLiteral("paused-preview.png"), panelContent, 0.25, en, false, main,
          SessionPhase::paused, b, false, 0 },
        { QStringLiteral("notes-example.png"), mainContent, 0.12, en, false, sessions,
          SessionPhase::idle, b, false, 0 },
    };

    const std::vector<PreviewStep> script = PreviewStep::script();
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(script.size(), expected.size());
    for (size_t i = 0; i < script.size(); ++i) {
        const ExpectedState &row = expected[i];
        SCOPED_TRACE(row.file.toStdString());
        // Steps build on each other in one model, so a row also shows what earlier steps left
        // behind. The listening, paused and notes rows still expect question b from the follow-up,
        // though the answer itself is gone. Applying the steps in another order would change these
        // states.
        script[i].apply(*model);
        EXPECT_EQ(script[i].file, row.file);
        EXPECT_EQ(script[i].view, row.view);
        EXPECT_DOUBLE_EQ(script[i].waitSeconds, row.waitSeconds);
        EXPECT_EQ(script[i].frame, row.frame);
        EXPECT_EQ(model->locale(), row.locale);
        EXPECT_EQ(model->tutorialVisible(), row.tutorialVisible);
        EXPECT_EQ(model->page(), row.page);
        EXPECT_EQ(model->phase(), row.phase);
        EXPECT_EQ(model->answerQuestion(), row.answerQuestion);
        EXPECT_EQ(!model->answer().isEmpty(), row.answerShown);
        EXPECT_EQ(model->overlayConversation().size(), row.earlierTurns);
        EXPECT_FALSE(model->error().has_value());
    }
    EXPECT_EQ(model->tutorialStep(), 0);
    EXPECT_TRUE(model->overlayDetails().isEmpty());
    // The example is shown in the panel without taking the keyboard.
    EXPECT_EQ(overlay->shows, std::vector<bool> { false });
}

TEST_F(PreviewStepTest, theFollowUpKeepsTheFirstAnswerAsTheEarlierTurn)
{
    const std::vector<PreviewStep> script = PreviewStep::script();
    // Runs steps 0 to 4, which ends with answer-structured.png; step 5 is then the follow-up.
    // Inserting a step earlier in the script shifts these indexes.
    for (size_t i = 0; i < 5; ++i)
        script[i].apply(*model);
    // Copied now, as the follow-up puts a new turn in its place.
    const QUuid firstTurn = model->answerTurnID();
    EXPECT_EQ(model->answer(), PreviewStep::answerA());

    script[5].apply(*model);
    ASSERT_EQ(model->overlayConversation().size(), 1);
    EXPECT_EQ(model->overlayConversation().constFirst().question(), PreviewStep::questionA());
    EXPECT_EQ(model->overlayConversation().constFirst().answer(), PreviewStep::answerA());
    EXPECT_EQ(model->answer(), PreviewStep::answerB());
    // Without this the next check could pass with a first turn that had no identity at all.
    EXPECT_FALSE(firstTurn.isNull());
    EXPECT_NE(model->answerTurnID(), firstTurn);
    // The typographic quotation marks of the short version.
    EXPECT_TRUE(model->answer().contains(QChar(0x201C)));
    EXPECT_TRUE(model->answer().contains(QChar(0x201D)));
}

TEST_F(PreviewStepTest, theLastStepSelectsTheFirstRecordOrNone)
{
    const std::vector<PreviewStep> script = PreviewStep::script();
    // Guards constFirst(), which must not be called on an empty list.
    ASSERT_FALSE(model->records().isEmpty());
    script.back().apply(*model);
    EXPECT_EQ(model->selectedRecord(), model->records().constFirst().id);

    // The model still has the earlier record selected at this point, so applying the step again
    // must clear the selection and not merely leave it.
    model->setRecords({});
    script.back().apply(*model);
    EXPECT_EQ(model->selectedRecord(), std::nullopt);
}

TEST_F(PreviewStepTest, theWholeScriptLeavesTheStoredPreferencesAsTheyWere)
{
    // The values differ from what the script shows: it uses en and ar, never fr, and the prepare
    // and sessions pages, never shortcuts. A step that saved its locale or page would therefore
    // change the stored map.
    fixture.storePreferences({ { QStringLiteral("locale"), QStringLiteral("fr") },
                               { QStringLiteral("page"), QStringLiteral("shortcuts") },
                               { QStringLiteral("onboarding.v2.complete"), true } });
    const QMap<QString, QString> before = fixture.storedPreferences();
    for (const PreviewStep &step : PreviewStep::script())
        step.apply(*model);
    EXPECT_EQ(fixture.storedPreferences(), before);
}

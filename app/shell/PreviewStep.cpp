/*
 * Holds the sample texts and the ordered script of a preview run. Each entry of the script pairs a
 * change to the model with a wait, the view to picture, a file name and, in one case, a frame. The
 * entries are not independent: each starts from the model state the one before left behind, so
 * moving or removing one can change later pictures.
 */
#include "shell/PreviewStep.h"

#include "model/AppModel.h"

#include <QUuid>

QString PreviewStep::questionA()
{
    return QStringLiteral("Explain the STAR interview method.");
}

QString PreviewStep::answerA()
{
    return QStringLiteral(
        "**Keep your answer focused**\nUse four short parts to tell a clear story.\n\n"
        "- **Situation:** Set the scene in one sentence.\n"
        "- **Task:** Explain what you needed to achieve.\n"
        "- **Action:** Describe the steps you personally took.\n"
        "- **Result:** Share the outcome and what you learned.\n\n"
        "**Say it naturally**\nSpend most of your time on your actions. Use only results you "
        "can support.");
}

QString PreviewStep::questionB()
{
    return QStringLiteral("Can you give me a shorter version?");
}

QString PreviewStep::answerB()
{
    return QStringLiteral(
        "**A short version you can use**\n\n“In a team project, we needed to choose between "
        "two designs. I tested both with five classmates and used their feedback to simplify "
        "the navigation.”\n\n**Make it yours**\nReplace this example with your own experience, "
        "then add an outcome you can explain confidently.");
}

std::vector<PreviewStep> PreviewStep::script()
{
    using enum PreviewView;
    // The nine waits add up to 2.1 seconds, the least a full run takes when each is slept in full.
    return {
        { [](AppModel &model) {
             model.setLocale(QStringLiteral("en"));
             model.setTutorialVisible(true);
             model.setTutorialStep(0);
         },
          0.12, mainContent, QStringLiteral("onboarding-en.png") },
        { [](AppModel &model) {
             model.setTutorialVisible(false);
             model.setPage(QStringLiteral("prepare"));
         },
          0.12, mainContent, QStringLiteral("prepare-en.png") },
        { [](AppModel &model) {
             // Sets no tutorial step, so the guide shows the one the model still has: step 0 from
             // the first entry, unless something else moved it.
             model.setLocale(QStringLiteral("ar"));
             model.setTutorialVisible(true);
         },
          0.12, mainContent, QStringLiteral("onboarding-ar.png") },
        { [](AppModel &model) {
             // Undoes the Arabic of the entry before; the later pictures depend on this, as none
             // of them sets the locale again.
             model.setLocale(QStringLiteral("en"));
             model.showExample();
         },
          0.12, panelContent, QStringLiteral("overlay-example.png") },
        { [](AppModel &model) {
             model.setAnswerQuestion(questionA());
             model.setAnswer(answerA());
             model.setAnswerTurnID(QUuid::createUuid());
         },
          0.4, panelContent, QStringLiteral("answer-structured.png") },
        { [](AppModel &model) {
             // Must come before the question and answer are replaced: it reads the current pair,
             // questionA and answerA, to make the earlier turn. After the setters below, the
             // model's own pair is questionB and answerB.
             model.setOverlayConversation(
                 { AppModel::OverlayTurn(model.answerQuestion(), model.answer()) });
             model.setAnswerQuestion(questionB());
             model.setAnswer(answerB());
             model.setAnswerTurnID(QUuid::createUuid());
         },
          // The new turn scrolls itself to the top: the picture brings the
          // earlier turn back above it.
          0.6, panelContent, QStringLiteral("answer-followup.png"), PreviewFrame::previousTurnEnd },
        { [](AppModel &model) {
             // Clears the answer and the earlier turn left by the entries above. The paused
             // picture relies on this too, as its entry changes the phase alone.
             model.setAnswer(QString());
             model.setOverlayConversation({});
             model.setOverlayDetails(QString());
             model.setTutorialVisible(false);
             model.setPhase(SessionPhase::listening);
         },
          0.25, panelContent, QStringLiteral("listening-preview.png") },
        { [](AppModel &model) { model.setPhase(SessionPhase::paused); }, 0.25, panelContent,
          QStringLiteral("paused-preview.png") },
        { [](AppModel &model) {
             // Ends the paused phase set by the entry before.
             model.setPhase(SessionPhase::idle);
             model.setPage(QStringLiteral("sessions"));
             model.setTutorialVisible(false);
             // constFirst needs a list that is not empty, so without records the selection is
             // cleared and the picture is still taken.
             const QList<SessionRecord> records = model.records();
             model.setSelectedRecord(records.isEmpty() ? std::nullopt
                                                       : std::optional(records.constFirst().id));
         },
          0.12, mainContent, QStringLiteral("notes-example.png") },
    };
}

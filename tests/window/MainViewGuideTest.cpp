/*
 * Takes one guide through its whole life in a real window: opened at step 4, moved, skipped, then
 * replayed. Ending it must destroy the view and clear the model's shortcut handler, and the replay
 * must get a controller that remembers no earlier move.
 */
#include "WindowFixture.h"

#include "guide/GuideController.h"
#include "guide/OnboardingView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(MainViewGuide, closingFromItsOwnButtonDiscardsTheGuideAndAReplayStartsAfresh)
{
    WindowFixture window;
    window.model->setAudioReadiness(ListeningReadiness(true, true, true));
    window.model->setSetupConsent(true);
    window.model->setTutorialStep(4);
    window.model->setTutorialVisible(true);
    window.settle();
    QPointer<OnboardingView> guide = window.view->guide();
    ASSERT_TRUE(guide);
    EXPECT_TRUE(guide->isVisible());
    guide->controller().handleShortcut(ShortcutAction::left);
    EXPECT_TRUE(guide->controller().fields().moved);

    // Skip ends the guide from inside the guide's own click.
    guide->findChild<QPushButton *>(QStringLiteral("guide.secondary"))->click();
    window.settle();
    // Delivers the pending deferred deletes now, since the test does not return to an event loop
    // that would do it. The QPointer check below needs the old view destroyed, not just hidden.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.model->tutorialVisible());
    EXPECT_FALSE(window.view->guide());
    EXPECT_TRUE(window.find(QStringLiteral("window.workspace"))->isVisible());
    EXPECT_FALSE(guide);
    EXPECT_FALSE(window.model->onTutorialShortcut);

    window.model->startTutorial();
    window.model->setTutorialStep(4);
    window.settle();
    ASSERT_TRUE(window.view->guide());
    EXPECT_FALSE(window.view->guide()->controller().fields().moved);
    EXPECT_TRUE(window.model->onTutorialShortcut);
}

} // namespace

/*
 * Walks the guide through its steps in a window and checks what a user would meet: which widgets
 * show, where they stand, what they say and when the way forward opens. Each test builds its own
 * GuideWindow, opened at a step counted from zero. It then acts by clicking widgets or by changing
 * the model, the fake services or the clock behind them, and reads the outcome from widgets looked
 * up by object name, from the model or from the fakes. After a change to the model or a fake,
 * settle() or sync() has to run before widgets are read.
 */
#include "GuideWindow.h"

#include "guide/GuideController.h"
#include "guide/OnboardingView.h"
#include "guide/instructions/InstructionColumn.h"
#include "guide/instructions/KeyCap.h"
#include "guide/instructions/PrimaryButton.h"
#include "guide/instructions/ProgressCapsules.h"
#include "guide/rehearsal/DemoControlButton.h"
#include "guide/setup/PermissionCard.h"
#include "model/TakenShortcutsNote.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(OnboardingView, stepZeroShowsOnlyTheWelcome)
{
    GuideWindow window(0);
    // The result of find() is used without a null check, so the lookup must also return widgets
    // that are hidden, such as the column on this step.
    EXPECT_TRUE(window.find(QStringLiteral("guide.welcome"))->isVisible());
    EXPECT_FALSE(window.find(QStringLiteral("guide.column"))->isVisible());
    EXPECT_TRUE(window.view->controller().shown());
}

TEST(OnboardingView, columnTakesFortyPercentBesideTheStage)
{
    // The window is 1120 wide, so 40 percent is 448 and the column covers x 0 to 447. The stage
    // starts at 449, which leaves one pixel between them. QRect::right() is left plus width minus
    // one, so a right edge of 1119 makes the stage 671 wide.
    GuideWindow window(2);
    const QRect scroll = window.placed(window.find(QStringLiteral("guide.columnScroll")));
    const QRect stage = window.placed(window.find(QStringLiteral("guide.stage")));
    EXPECT_EQ(scroll.left(), 0);
    EXPECT_EQ(scroll.width(), 448);
    EXPECT_EQ(stage.left(), 449);
    EXPECT_EQ(stage.right(), 1119);
    EXPECT_EQ(stage.height(), 690);
    // The guide is dark whatever the appearance: the stage's grid glow runs
    // from 0x192126 in the middle towards 0x0A0D0F at the edges.
    const QImage image = window.picture(QStringLiteral("step2-en"));
    // This point lies near the bottom right, far from the middle of the stage. The bounds accept a
    // blend of the two colours without fixing the exact shade. Red is below blue at both ends,
    // 0x19 under 0x26 and 0x0A under 0x0F, so a neutral grey would fail the last check.
    const QColor corner = image.pixelColor(1000, 680);
    EXPECT_LE(corner.red(), 0x19);
    EXPECT_GE(corner.blue(), 0x0F);
    EXPECT_LT(corner.red(), corner.blue());
}

TEST(OnboardingView, setupStepWithEverythingDoneEnablesContinue)
{
    // The window opens with the three cards ready and consent ticked. The click on the box further
    // down relies on that: click() toggles, so from an unticked start it would give consent
    // instead of taking it back.
    GuideWindow window(1, false, true);
    EXPECT_TRUE(window.find(QStringLiteral("guide.permissionScene"))->isVisible());
    EXPECT_TRUE(window.find(QStringLiteral("guide.permissionControls"))->isVisible());
    EXPECT_TRUE(window.primary()->isEnabled());
    // The counter shows the step plus one in two digits, so step 1 reads 02.
    EXPECT_EQ(window.text(QStringLiteral("guide.counter")), QStringLiteral("02 / 10"));
    // With nothing to say the hint holds one space, not an empty string, so a test for emptiness
    // would not recognise it.
    EXPECT_EQ(window.text(QStringLiteral("guide.hint")), QStringLiteral(" "));
    EXPECT_EQ(window.find<QPushButton>(QStringLiteral("guide.secondary"))->text(),
              QStringLiteral("Explore the guide first"));
    for (const char *name :
         { "guide.card.microphone", "guide.card.computerAudio", "guide.card.check" })
        EXPECT_EQ(window.find<PermissionCard>(QString::fromLatin1(name))->state().status,
                  QStringLiteral("Ready"));
    window.picture(QStringLiteral("step1-ready-en"));

    // Unticking consent through the box closes the gate again.
    window.find<QCheckBox>(QStringLiteral("guide.consent"))->click();
    // Nothing has touched the cards since they read Ready, so the missing consent alone is enough
    // to disable Continue.
    EXPECT_FALSE(window.model().setupConsent());
    EXPECT_FALSE(window.primary()->isEnabled());
    EXPECT_EQ(window.text(QStringLiteral("guide.hint")),
              QStringLiteral("You can explore the guide before allowing access."));
}

TEST(OnboardingView, whileSetupRunsCardsConsentAndContinueAreDisabled)
{
    GuideWindow window(1, false, true);
    // The action is set before the busy flag, so the model is not busy at any point without naming
    // what runs.
    window.model().setSetupAction(AudioSetupAction::check);
    window.model().setSetupBusy(true);
    window.settle();

    EXPECT_FALSE(window.primary()->isEnabled());
    EXPECT_FALSE(window.find<QCheckBox>(QStringLiteral("guide.consent"))->isEnabled());
    for (const char *name :
         { "guide.card.microphone", "guide.card.computerAudio", "guide.card.check" }) {
        auto *card = window.find<PermissionCard>(QString::fromLatin1(name));
        EXPECT_FALSE(card->isEnabled()) << name;
        // A card spins when its own action is the running one. With check running, the spinner
        // shows on the third card and stays hidden on the other two, although all three are
        // disabled.
        const bool spins = card->action() == AudioSetupAction::check;
        EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("guide.card.spinner"))->isVisible(),
                  spins)
            << name;
    }
    // A click on a disabled card starts nothing.
    QTest::mouseClick(window.find(QStringLiteral("guide.card.microphone")), Qt::LeftButton);
    // The action is still check, so the microphone card did not take over the run.
    EXPECT_EQ(window.model().setupAction(), AudioSetupAction::check);
    window.picture(QStringLiteral("step1-busy-en"));
}

TEST(OnboardingView, pressingACardStartsItsSetupAction)
{
    GuideWindow window(1, false, false);
    QTest::mouseClick(window.find(QStringLiteral("guide.card.check")), Qt::LeftButton);
    // Without consent the model asks for it and runs nothing.
    EXPECT_FALSE(window.model().setupBusy());
    // The refusal is read straight after the click, with no settle() between, so the message has
    // to reach the label within the click itself.
    EXPECT_EQ(window.text(QStringLiteral("guide.setupMessage")),
              QStringLiteral("Confirm that you have permission to use these sources before "
                             "testing audio."));
    EXPECT_TRUE(window.find(QStringLiteral("guide.setupMessage"))->isVisible());
    // A message alone does not bring up the settings link. It also takes a settings target, which
    // setupMessagesAreShownAsPlainText sets.
    EXPECT_FALSE(window.find(QStringLiteral("guide.openSettings"))->isVisible());
    window.picture(QStringLiteral("step1-message-en"));
}

TEST(OnboardingView, continueOnSetupStoresTheNextStepEvenWhenTheSetupRefuses)
{
    GuideWindow window(1, false, true);
    // Access goes away after the window was built ready, and nothing settles the view before the
    // click. The button therefore still takes the press while the setup behind it no longer
    // passes.
    window.guide.withdrawAccess();
    QTest::mouseClick(window.primary(), Qt::LeftButton);
    // The refusal does not hold the user back: the step goes from 1 to 2 and the reason is left as
    // the listening message.
    EXPECT_EQ(window.model().tutorialStep(), 2);
    EXPECT_EQ(window.model().listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
    // The stored value is checked next to the model's, because a step change that was not saved
    // would show only here.
    EXPECT_EQ(window.guide.fixture.settings->value(QStringLiteral("onboarding.v2.step")).toInt(),
              2);
}

TEST(OnboardingView, skipWithAudioNotReadyReturnsToTheSetupStep)
{
    GuideWindow window(5, false, false);
    // The secondary button changes its offer with the step. Here it skips the guide, while on the
    // setup step the same object name carries the offer to explore first.
    auto *skip = window.find<QPushButton>(QStringLiteral("guide.secondary"));
    EXPECT_EQ(skip->text(), QStringLiteral("Skip guide"));
    skip->click();
    window.settle();
    // Skipping does not close the guide while audio is not ready. It goes from step 5 back to step
    // 1, stays visible and gives the reason as the listening message.
    EXPECT_EQ(window.model().tutorialStep(), 1);
    EXPECT_TRUE(window.model().tutorialVisible());
    EXPECT_EQ(window.model().listeningMessage(),
              QStringLiteral("Complete the audio check before your interview."));
    EXPECT_TRUE(window.find(QStringLiteral("guide.permissionScene"))->isVisible());
}

TEST(OnboardingView, lastStepShowsBackAloneAndTheLastCapsule)
{
    GuideWindow window(9);
    EXPECT_EQ(window.text(QStringLiteral("guide.counter")), QStringLiteral("10 / 10"));
    EXPECT_TRUE(window.find(QStringLiteral("guide.back"))->isVisible());
    EXPECT_FALSE(window.find(QStringLiteral("guide.secondary"))->isVisible());
    auto *progress = window.find<ProgressCapsules>(QStringLiteral("guide.progress"));
    // The capsule of the current step is 14 wide and one of another step is 4. Capsules count from
    // zero, so capsule 9 is the long one while the counter and the accessible name say 10.
    EXPECT_EQ(progress->capsule(9).width(), 14);
    EXPECT_EQ(progress->capsule(0).width(), 4);
    EXPECT_EQ(progress->accessibleName(), QStringLiteral("10 / 10"));
    // The last step asks for no interaction, so its button is enabled as soon as the step opens.
    EXPECT_TRUE(window.primary()->isEnabled());
    EXPECT_EQ(window.primary()->text(), QStringLiteral("Start using Tesrano"));
    window.picture(QStringLiteral("step9-en"));

    window.find<QPushButton>(QStringLiteral("guide.back"))->click();
    EXPECT_EQ(window.model().tutorialStep(), 8);
    // Step 8 was reached through Back and its control has not been used in this window, so the
    // button is disabled and the hint points to the control.
    EXPECT_FALSE(window.primary()->isEnabled());
    EXPECT_EQ(window.text(QStringLiteral("guide.hint")),
              QStringLiteral("Try the highlighted control to continue"));
}

TEST(OnboardingView, movementKeysMoveTheReplicaAndShowTheirShortcuts)
{
    GuideWindow window(4);
    // Only Left gets a new label. Writing to the fake's map announces nothing, so the sync() below
    // is what makes the view read it. Right keeps a bare arrow as its tooltip.
    window.guide.fixture.services.shortcuts->shownLabels[ShortcutAction::left]
        = QStringLiteral("Ctrl+Alt+Left");
    window.view->sync();
    auto *left = window.find<KeyCap>(QStringLiteral("guide.move.left"));
    auto *right = window.find<KeyCap>(QStringLiteral("guide.move.right"));
    EXPECT_EQ(left->toolTip(), QStringLiteral("Ctrl+Alt+Left"));
    EXPECT_EQ(right->toolTip(), QStringLiteral("→"));
    // The accessible name tells the direction and not the shortcut, so it stays true when the user
    // assigns other keys.
    EXPECT_EQ(left->accessibleName(), QStringLiteral("Move assistant ←"));
    EXPECT_FALSE(window.primary()->isEnabled());

    QTest::mouseClick(left, Qt::LeftButton);
    // One press moves the replica 20 to the left, which is a negative x, and leaves y alone. The
    // same press counts as the interaction of this step, so Continue opens and the hint returns to
    // its single space.
    EXPECT_EQ(window.view->controller().fields().position, QSizeF(-20, 0));
    EXPECT_TRUE(window.primary()->isEnabled());
    EXPECT_EQ(window.text(QStringLiteral("guide.hint")), QStringLiteral(" "));
}

TEST(OnboardingView, arabicMirrorsTheColumnWhileKeysStayLeftToRight)
{
    GuideWindow window(4, true, false, QStringLiteral("ar"));
    EXPECT_EQ(window.view->layoutDirection(), Qt::RightToLeft);
    // The column stands on the right, the stage on the left.
    const QRect column = window.placed(window.find(QStringLiteral("guide.columnScroll")));
    EXPECT_EQ(column.right(), 1119);
    EXPECT_EQ(window.placed(window.find(QStringLiteral("guide.stage"))).left(), 0);
    EXPECT_EQ(window.text(QStringLiteral("guide.title")),
              QStringLiteral("اختر المكان\nالأنسب لك."));

    const QRect left = window.placed(window.find(QStringLiteral("guide.move.left")));
    const QRect right = window.placed(window.find(QStringLiteral("guide.move.right")));
    const QRect down = window.placed(window.find(QStringLiteral("guide.move.down")));
    const QRect modifiers = window.placed(window.find(QStringLiteral("guide.movement.modifiers")));
    // Arrow keys stand for directions on the screen, so mirroring them would put the left arrow on
    // the right. Read from the left, the order stays modifiers, left, down, right.
    EXPECT_LT(left.left(), down.left());
    EXPECT_LT(down.left(), right.left());
    EXPECT_LT(modifiers.right(), left.left());
    // Qt widgets inherit the layout direction of their parent unless they set one, so this row
    // needs its own to stand against the mirrored view.
    EXPECT_EQ(window.find(QStringLiteral("guide.movement"))->layoutDirection(), Qt::LeftToRight);

    // Back leads the navigation row from the right.
    const QRect back = window.placed(window.find(QStringLiteral("guide.back")));
    const QRect skip = window.placed(window.find(QStringLiteral("guide.secondary")));
    // In a mirrored row the leading button has the larger x, hence the comparison is greater than.
    EXPECT_GT(back.left(), skip.left());
    EXPECT_EQ(window.text(QStringLiteral("guide.languageName")), QStringLiteral("العربية"));
    window.picture(QStringLiteral("step4-ar"));
}

TEST(OnboardingView, arabicSetupStepReadsRightToLeft)
{
    GuideWindow window(1, false, false, QStringLiteral("ar"));
    // The microphone is not yet allowed in this window, so the card invites a click instead of
    // reading Ready.
    auto *card = window.find<PermissionCard>(QStringLiteral("guide.card.microphone"));
    EXPECT_EQ(card->accessibleName(), QStringLiteral("الميكروفون"));
    EXPECT_EQ(card->state().status, QStringLiteral("اضغط للسماح"));
    window.picture(QStringLiteral("step1-ar"));
}

TEST(OnboardingView, keyCapOfStep3ShowsTheRestoreShortcut)
{
    GuideWindow window(3, true, false, QStringLiteral("ar"));
    auto *cap = window.find<KeyCap>(QStringLiteral("guide.keycap"));
    EXPECT_TRUE(cap->isVisible());
    // The cap is compared with the model's answer and not with a fixed text, so the test holds for
    // whichever shortcut the model names.
    EXPECT_EQ(cap->text(), window.model().restoreShortcut());
    EXPECT_EQ(cap->layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(window.find(QStringLiteral("guide.movement"))->isVisible());
    window.picture(QStringLiteral("step3-ar"));
}

// The service's labels as it registers by default.
void registerDefaults(FakeShortcuts &shortcuts)
{
    // Assigning the whole map drops labels set earlier. The arrows are written as glyphs because
    // the taken keys in the tests below use the same spelling.
    shortcuts.shownLabels = {
        { ShortcutAction::toggle, QStringLiteral("Ctrl+Alt+Space") },
        { ShortcutAction::focus, QStringLiteral("Ctrl+Alt+Return") },
        { ShortcutAction::left, QStringLiteral("Ctrl+Alt+←") },
        { ShortcutAction::right, QStringLiteral("Ctrl+Alt+→") },
        { ShortcutAction::up, QStringLiteral("Ctrl+Alt+↑") },
        { ShortcutAction::down, QStringLiteral("Ctrl+Alt+↓") },
    };
}

// Debian's Openbox holds Ctrl+Alt+arrows: the step that tells the user to
// press them says they are taken, as the panel's launch note does, and
// follows the keys as the user changes them.
TEST(OnboardingView, movementStepNamesTheKeysAnotherProgramHolds)
{
    for (const char *locale : { "en", "ar" }) {
        SCOPED_TRACE(locale);
        // Each language gets a fresh window, so the second pass does not start with the Left key
        // that the first one changed.
        GuideWindow window(4, true, false, QString::fromLatin1(locale));
        FakeShortcuts &shortcuts = *window.guide.fixture.services.shortcuts;
        registerDefaults(shortcuts);
        const QStringList arrows { QStringLiteral("Ctrl+Alt+←"), QStringLiteral("Ctrl+Alt+→"),
                                   QStringLiteral("Ctrl+Alt+↑"), QStringLiteral("Ctrl+Alt+↓") };
        // Ctrl+Alt+P is the label of none of the registered actions. It shows that the note picks
        // out the keys of this step instead of repeating the whole list.
        shortcuts.takenKeys = arrows + QStringList { QStringLiteral("Ctrl+Alt+P") };
        // Setting the fields tells nobody. Calling the hook by hand plays the service announcing a
        // change, and it comes after the fields so that the view reads the new values.
        shortcuts.onPublishedChange();
        window.settle();
        auto *note = window.find<QLabel>(QStringLiteral("guide.shortcutNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        // Chooses the text through the model in the window's language, so one expectation serves
        // both passes.
        const auto translate = [&](const QString &english, const QString &arabic) {
            return window.model().t(english, arabic);
        };
        EXPECT_EQ(note->text(),
                  TakenShortcutsNote::text(arrows, TakenShortcutsNote::Form::full, translate))
            << "the step names the four arrows and nothing else";
        // QRect::bottom() is the last row inside the rectangle, so a greater top means that the
        // note starts below the keys without overlapping them.
        EXPECT_TRUE(window.placed(note).top()
                    > window.placed(window.find(QStringLiteral("guide.movement"))).bottom());
        window.picture(QStringLiteral("step4-keys-taken-") + QString::fromLatin1(locale));

        // Left now on H: its cap says so, and the note drops it.
        shortcuts.shownLabels[ShortcutAction::left] = QStringLiteral("Ctrl+Alt+H");
        // mid(1) leaves out the first entry, the left arrow, so the other three stay taken.
        shortcuts.takenKeys = arrows.mid(1);
        shortcuts.onPublishedChange();
        window.settle();
        // The cap shows just the H of Ctrl+Alt+H, as the modifiers have a widget of their own in
        // this row.
        EXPECT_EQ(window.find<KeyCap>(QStringLiteral("guide.move.left"))->text(),
                  QStringLiteral("H"));
        EXPECT_EQ(window.find<KeyCap>(QStringLiteral("guide.move.left"))->accessibleName(),
                  translate(QStringLiteral("Move assistant "), QStringLiteral("تحريك المساعد "))
                      + QStringLiteral("←"));
        EXPECT_FALSE(note->text().contains(QStringLiteral("Ctrl+Alt+←")));

        shortcuts.takenKeys = {};
        shortcuts.onPublishedChange();
        window.settle();
        // The label found at the start is still the one in use: the note is hidden when the list
        // is empty, not deleted.
        EXPECT_FALSE(note->isVisible()) << "nothing taken, nothing said";
    }
}

// Step 3 shows the key that will work: the focus shortcut while another
// program holds the one that shows the assistant, and a note only when
// neither works.
TEST(OnboardingView, focusStepShowsAKeyTheAppHolds)
{
    GuideWindow window(3);
    FakeShortcuts &shortcuts = *window.guide.fixture.services.shortcuts;
    registerDefaults(shortcuts);
    auto *cap = window.find<KeyCap>(QStringLiteral("guide.keycap"));
    auto *note = window.find<QLabel>(QStringLiteral("guide.shortcutNote"));
    // An empty note in a row means that no note may show. With Space taken the cap turns to Return
    // and nothing needs saying. With both taken the cap goes back to Space and the note names the
    // two keys.
    const struct {
        QStringList taken;
        QString cap;
        QString note;
    } rows[] {
        { {}, QStringLiteral("Ctrl+Alt+Space"), {} },
        { { QStringLiteral("Ctrl+Alt+Space") }, QStringLiteral("Ctrl+Alt+Return"), {} },
        { { QStringLiteral("Ctrl+Alt+Return"), QStringLiteral("Ctrl+Alt+Space") },
          QStringLiteral("Ctrl+Alt+Space"),
          QStringLiteral("Taken by another program: \u2066Ctrl+Alt+Return, "
                         "Ctrl+Alt+Space\u2069. Choose other keys on the Shortcuts page.") },
    };
    // One window goes through all the rows, so each row after the first also proves that the state
    // before it was replaced. The row with a note comes last, which leaves the note on screen for
    // the picture.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.taken.join(u' ').toStdString());
        shortcuts.takenKeys = row.taken;
        shortcuts.onPublishedChange();
        window.settle();
        EXPECT_EQ(cap->text(), row.cap);
        // Without an expected note only the visibility counts. The text of the hidden label is not
        // compared.
        EXPECT_EQ(note->isVisible(), !row.note.isEmpty());
        if (!row.note.isEmpty()) {
            // The expected text includes U+2066 and U+2069, the Unicode marks that isolate the key
            // list as left to right, so a note without them would fail.
            EXPECT_EQ(note->text(), row.note);
        }
    }
    window.picture(QStringLiteral("step3-keys-taken-en"));
}

TEST(OnboardingView, hidingTheGuideRemovesItsShortcutHook)
{
    GuideWindow window(3);
    // The hook is empty while unset, so its truth value tells whether the guide receives
    // shortcuts.
    EXPECT_TRUE(window.model().onTutorialShortcut);
    window.view->hide();
    EXPECT_FALSE(window.model().onTutorialShortcut);
    window.view->show();
    // After showing again the hook is tested by use: the shortcut enters through the model and has
    // to arrive in the fields of the controller.
    window.model().handle(ShortcutAction::focus, false);
    EXPECT_TRUE(window.view->controller().fields().focused);
}

TEST(OnboardingView, setupMessagesAreShownAsPlainText)
{
    GuideWindow window(1, false, false);
    // The text looks like markup on purpose. In its default automatic format a QLabel would take
    // it for rich text and draw a bold phrase and a link, while here the tags must stay visible
    // characters.
    window.model().setSetupMessage(
        QStringLiteral("<b>Sound server</b> <a href=\"x:y\">said</a> no"));
    // The target makes the link appear beside the message and also decides what it opens: the
    // microphone action ends as the microphone track.
    window.model().setSetupSettingsTarget(AudioSetupAction::microphone);
    window.settle();
    auto *message = window.find<QLabel>(QStringLiteral("guide.setupMessage"));
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->text(), QStringLiteral("<b>Sound server</b> <a href=\"x:y\">said</a> no"));
    EXPECT_TRUE(window.find(QStringLiteral("guide.openSettings"))->isVisible());
    window.find<QPushButton>(QStringLiteral("guide.openSettings"))->click();
    // Comparing the whole vector also proves that one click opened the settings once.
    EXPECT_EQ(window.guide.fixture.services.capture->soundSettingsOpened,
              std::vector<Track> { Track::microphone });
}

TEST(OnboardingView, aLowWindowScrollsTheColumnWithoutBars)
{
    GuideWindow window(1, false, false);
    // At a height of 420 the column no longer fits, so the scroll range becomes positive while the
    // bar stays hidden. The width keeps its 40 percent: 980 gives 392.
    window.view->resize(980, 420);
    window.settle();
    auto *scroll = window.find<QScrollArea>(QStringLiteral("guide.columnScroll"));
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->width(), 392);
    window.picture(QStringLiteral("step1-low-en"));
}

TEST(OnboardingView, theToolbarCarriesTheListeningAndSharingSteps)
{
    GuideWindow window(5);
    // These pointers stay in use up to step 8, so a step change may hide, show or disable the
    // buttons but must not replace them.
    auto *start = window.find<DemoControlButton>(QStringLiteral("guide.toolbar.start"));
    auto *eye = window.find<DemoControlButton>(QStringLiteral("guide.toolbar.eye"));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(eye->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    // Using the control opens Continue, and Continue leads to the next step. The rest of the walk
    // depends on that order, because a disabled button would ignore the click and leave the guide
    // on the same step.
    EXPECT_TRUE(window.primary()->isEnabled());
    window.primary()->click();

    // Step 6: the demo listens; stop ends it.
    auto *stop = window.find<DemoControlButton>(QStringLiteral("guide.toolbar.stop"));
    EXPECT_TRUE(stop->isVisible());
    EXPECT_FALSE(start->isVisible());
    // The timer follows the fixture's clock, so three seconds pass without waiting, and settle()
    // lets the label catch up.
    window.guide.fixture.clock.advance(3);
    window.settle();
    EXPECT_EQ(window.text(QStringLiteral("guide.toolbar.timer")), QStringLiteral("00:03"));
    window.picture(QStringLiteral("step6-en"));
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(window.text(QStringLiteral("guide.toolbar.history")), QStringLiteral("Ended"));
    EXPECT_TRUE(start->isVisible());
    // Start is back in view but disabled, so the demo that has ended cannot be started again on
    // this step.
    EXPECT_FALSE(start->isEnabled());
    window.primary()->click();

    // Step 7: the transcript button alone.
    auto *transcript = window.find<QPushButton>(QStringLiteral("guide.toolbar.transcript"));
    EXPECT_TRUE(transcript->isVisible());
    EXPECT_FALSE(eye->isVisible());
    transcript->click();
    EXPECT_EQ(transcript->text(), QStringLiteral("Hide transcript"));
    window.picture(QStringLiteral("step7-en"));
    window.primary()->click();

    // Step 8: the eye asks for the real exclusion, twice returns it.
    EXPECT_TRUE(eye->isEnabled());
    EXPECT_FALSE(window.primary()->isEnabled());
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(window.model().presentation().exclusionRequested());
    EXPECT_EQ(eye->state().symbol, QStringLiteral("eye.slash"));
    // The request reaches the overlay as exactly one call with true.
    EXPECT_EQ(window.guide.overlay->exclusions, std::vector<bool> { true });
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_FALSE(window.model().presentation().exclusionRequested());
    // Continue is read after the second click, once the exclusion has been given back and the
    // interaction is recorded.
    EXPECT_TRUE(window.primary()->isEnabled());
    EXPECT_TRUE(window.model().tutorialInteractions().contains(QStringLiteral("sharing")));
    window.picture(QStringLiteral("step8-en"));
}

TEST(OnboardingView, arabicToolbarMirrorsButKeepsTheTimerDigits)
{
    GuideWindow window(6, true, false, QStringLiteral("ar"));
    // Opened directly on step 6, the demo already runs without a press on start. The 65 seconds
    // become one minute and five, with minutes first and Western digits in Arabic too.
    window.guide.fixture.clock.advance(65);
    window.settle();
    EXPECT_EQ(window.text(QStringLiteral("guide.toolbar.timer")), QStringLiteral("01:05"));
    const QRect eye = window.placed(window.find(QStringLiteral("guide.toolbar.eye")));
    const QRect stop = window.placed(window.find(QStringLiteral("guide.toolbar.stop")));
    EXPECT_GT(eye.left(), stop.left());
    window.picture(QStringLiteral("step6-ar"));
}

TEST(OnboardingView, theReplicaFollowsItsOffsetWithoutMovingTheCall)
{
    GuideWindow window(4);
    auto *replica = window.find(QStringLiteral("guide.replica"));
    auto *call = window.find(QStringLiteral("guide.stage.call"));
    // Both places are taken before the first press, since the later checks compare with them. The
    // stage is 671 wide, so the replica is 607 and the call 631.
    const QRect restingReplica = window.placed(replica);
    const QRect restingCall = window.placed(call);
    EXPECT_EQ(restingReplica.width(), 671 - 64);
    EXPECT_EQ(restingCall.width(), 671 - 40);
    EXPECT_FALSE(window.find(QStringLiteral("guide.outline"))->isVisible());
    EXPECT_EQ(window.text(QStringLiteral("guide.caption")),
              QStringLiteral("Interactive demo · No recording or uploads"));

    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(window.find(QStringLiteral("guide.move.right")), Qt::LeftButton);
    for (int i = 0; i < 5; ++i)
        QTest::mouseClick(window.find(QStringLiteral("guide.move.down")), Qt::LeftButton);
    // At 20 a press, as the left key moves it, five presses would make 100. The replica comes to
    // rest only 24 to the right and 85 down, so the stage does not show the full sum.
    EXPECT_EQ(window.placed(replica), restingReplica.translated(24, 85));
    EXPECT_EQ(window.placed(call), restingCall);
    window.picture(QStringLiteral("step4-moved-en"));

    // A new step puts it back at once; the sharing step outlines it.
    window.model().setTutorialStep(8);
    window.settle();
    EXPECT_EQ(window.placed(replica), restingReplica);
    auto *outline = window.find(QStringLiteral("guide.outline"));
    EXPECT_TRUE(outline->isVisible());
    // The outline reaches 9 beyond the replica on each side, which makes it 625 wide around 607.
    EXPECT_EQ(window.placed(outline), restingReplica.adjusted(-9, -9, 9, 9));
    // Clicks pass through the dots to the replica beneath.
    auto *eye = window.find(QStringLiteral("guide.toolbar.eye"));
    // childAt() expects coordinates of the view, so the point inside the button is mapped first.
    // It passes over widgets that are transparent for mouse events, which is why the answer is the
    // eye and not the outline above it.
    const QPoint onEye = eye->mapTo(window.view.get(), QPoint(17, 17));
    EXPECT_EQ(window.view->childAt(onEye), eye);
    window.picture(QStringLiteral("step8-en"));
}

TEST(OnboardingView, setupStepCaptionSaysTheCheckIsLocal)
{
    GuideWindow window(1, true, false, QStringLiteral("ar"));
    EXPECT_EQ(window.text(QStringLiteral("guide.caption")),
              QStringLiteral("أذونات الصوت · فحص صوت محلي"));
    // The replica exists on this step too but is hidden, as the setup step shows the permission
    // scene.
    EXPECT_FALSE(window.find(QStringLiteral("guide.replica"))->isVisible());
}

} // namespace

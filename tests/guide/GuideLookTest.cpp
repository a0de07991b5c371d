/*
 * Opens the guide in a real window and checks what a person would see: where the keyboard focus
 * goes, how strongly controls stand out, and where parts lie. Tests act through keys, clicks or
 * the model, let the window settle, and then measure widget rectangles or the pixels of a rendered
 * picture. Settling has to come before measuring, as focus and layout follow the change. Focus
 * tests also need the window to be active first.
 */
#include "ContrastRatio.h"
#include "FocusRingProbe.h"
#include "GuideWindow.h"

#include "guide/common/GuideLabel.h"
#include "guide/rehearsal/DemoControlButton.h"
#include "guide/setup/ConsentBox.h"
#include "guide/setup/PermissionCard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The dark ground that contrast and focus rings are measured against.
const QColor guideGround(0x0A, 0x0B, 0x0C);

// Without an active window QApplication::focusWidget() is null, so the focus tests assert this
// first. The result is false when the window system does not activate the window in time.
bool activate(GuideWindow &window)
{
    window.view->activateWindow();
    return QTest::qWaitForWindowActive(window.view.get());
}

// Step 8 opens with Continue greyed out until the eye was tried.
TEST(GuideLook, aContinueThatGreysOutNeverHandsItsFocusToBack)
{
    GuideWindow window(7);
    ASSERT_TRUE(activate(window));
    window.primary()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(window.primary()->hasFocus());
    QTest::keyClick(window.primary(), Qt::Key_Space);
    window.settle();
    ASSERT_EQ(window.model().tutorialStep(), 8);
    ASSERT_FALSE(window.primary()->isEnabled());
    // Qt hands the focus of a widget that gets disabled to the next one in the tab order. Here
    // that must not be Back or Skip, where a repeated Space would leave the step. No focus at all
    // is accepted too.
    QWidget *focused = QApplication::focusWidget();
    EXPECT_NE(focused, window.find(QStringLiteral("guide.back")));
    EXPECT_NE(focused, window.find(QStringLiteral("guide.secondary")));

    // Another Space goes nowhere.
    if (focused)
        QTest::keyClick(focused, Qt::Key_Space);
    window.settle();
    EXPECT_EQ(window.model().tutorialStep(), 8);
}

TEST(GuideLook, untickingConsentLeavesTheFocusOnTheTickBox)
{
    GuideWindow window(1, false, true);
    ASSERT_TRUE(activate(window));
    ASSERT_TRUE(window.primary()->isEnabled());
    window.primary()->setFocus(Qt::TabFocusReason);
    // Changed through the model and not by a click on the box, so the focus found there comes from
    // Continue greying out.
    window.model().setSetupConsent(false);
    window.settle();
    ASSERT_FALSE(window.primary()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), window.find(QStringLiteral("guide.consent")));
}

TEST(GuideLook, theConsentBoxStandsOutAndEveryGuideButtonShowsItsFocus)
{
    GuideWindow window(1, false, true);
    ASSERT_TRUE(activate(window));
    auto *consent = window.find<ConsentBox>(QStringLiteral("guide.consent"));
    ASSERT_TRUE(consent);
    // Both states are measured, since the empty box has to show by its outline and the ticked one
    // may show by its fill.
    for (const bool ticked : { false, true }) {
        consent->setChecked(ticked);
        const QImage box = focusProbePicture(consent, guideGround);
        // The box's outline (or fill) against the guide's ground: 3:1 at the least.
        double strongest = 1;
        // Starts from 1, the ratio of two equal colours, and keeps the best pixel. A thin outline
        // is therefore enough; the whole box need not be bright.
        for (int y = 0; y < box.height(); ++y)
            for (int x = 0; x < box.width(); ++x)
                strongest = std::max(strongest, contrastRatio(box.pixelColor(x, y), guideGround));
        EXPECT_GE(strongest, 3) << (ticked ? "ticked" : "empty");
    }
    window.picture(QStringLiteral("consent-box"));

    for (const char *name : { "guide.consent", "guide.primary", "guide.back", "guide.secondary",
                              "guide.card.microphone" }) {
        QWidget *control = window.find(QString::fromLatin1(name));
        // Stops at a missing or hidden control, which could not show a ring.
        ASSERT_TRUE(control && control->isVisible()) << name;
        EXPECT_TRUE(showsFocusRing(control, guideGround)) << name;
    }
    // As Tab brings the focus there: Qt marks the window for the ring.
    window.primary()->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    window.primary()->setFocus(Qt::TabFocusReason);
    window.picture(QStringLiteral("focus-continue"));
}

// Looks for the status label by its text, then counts blue pixels inside its rectangle in the
// window's picture.
TEST(GuideLook, permissionCardsPaintTheirStatusInBlue)
{
    GuideWindow window(1, false, true);
    auto *card = window.find<PermissionCard>(QStringLiteral("guide.card.microphone"));
    ASSERT_TRUE(card);
    const GuideLabel *status = nullptr;
    for (const GuideLabel *label : card->findChildren<GuideLabel *>())
        if (label->text() == card->state().status)
            status = label;
    ASSERT_TRUE(status);
    const QImage picture = window.picture(QStringLiteral("permission-cards"));
    // Mapped to the view, because the picture is indexed in the view's coordinates.
    const QRect area(status->mapTo(window.view.get(), QPoint()), status->size());
    int blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // Blue has to exceed red by more than 40, so grey or white text, with equal channels,
            // adds nothing.
            blue += pixel.blue() > pixel.red() + 40;
        }
    // Ten pixels are asked for, not a share of the area, as thin letters cover little of it.
    EXPECT_GE(blue, 10);
}

// Back lines up with the leading edge of Continue and the other button with its trailing edge. In
// Arabic the row is mirrored, so leading means right.
TEST(GuideLook, backAndSkipStandAtOppositeEdges)
{
    for (const char *locale : { "en", "ar" }) {
        GuideWindow window(1, false, false, QString::fromLatin1(locale));
        auto *back = window.find(QStringLiteral("guide.back"));
        auto *skip = window.find(QStringLiteral("guide.secondary"));
        ASSERT_TRUE(back->isVisible() && skip->isVisible());
        const QRect primary = window.placed(window.primary());
        const QRect leading = window.placed(back);
        const QRect trailing = window.placed(skip);
        if (QString::fromLatin1(locale) == QStringLiteral("ar")) {
            EXPECT_EQ(leading.right(), primary.right()) << locale;
            EXPECT_EQ(trailing.left(), primary.left()) << locale;
        } else {
            EXPECT_EQ(leading.left(), primary.left()) << locale;
            EXPECT_EQ(trailing.right(), primary.right()) << locale;
        }
        window.picture(QStringLiteral("navigation-%1").arg(QString::fromLatin1(locale)));
    }
}

TEST(GuideLook, expandedStepsKeepOffTheTopAndTheCaptionClearOfTheCall)
{
    for (const qint64 step : { 2, 7 }) {
        // Every pairing of step and size gets a fresh window, so no answer or layout carries over
        // from the one before.
        for (const QSize size : { QSize(1120, 690), QSize(980, 620) }) {
            GuideWindow window(step);
            window.view->resize(size);
            // Step 2 opens its answer once the example question is asked.
            if (step == 2)
                QTest::keyClick(window.find<QLineEdit>(QStringLiteral("guide.composer.field")),
                                Qt::Key_Return);
            window.settle();
            const QRect stage = window.placed(window.find(QStringLiteral("guide.stage")));
            const QRect replica = window.placed(window.find(QStringLiteral("guide.replica")));
            const QRect call = window.placed(window.find(QStringLiteral("guide.stage.call")));
            const QRect caption = window.placed(window.find(QStringLiteral("guide.caption")));
            const QString name = QStringLiteral("expanded-step%1-%2x%3")
                                     .arg(step)
                                     .arg(size.width())
                                     .arg(size.height());
            window.picture(name);
            EXPECT_GE(replica.top() - stage.top(), 16) << name.toStdString();
            // QRect::bottom() is the last row inside, so a call ending at row 499 and a caption
            // starting at 500 pass, while one shared row fails.
            EXPECT_LT(call.bottom(), caption.top()) << name.toStdString();
        }
    }
}

TEST(GuideLook, theDemoTimersPausedWordIsInTheProportionalFace)
{
    GuideWindow window(6, true, false, QStringLiteral("ar"));
    auto *pause = window.find<DemoControlButton>(QStringLiteral("guide.toolbar.pause"));
    ASSERT_TRUE(pause);
    auto *timer = window.find<QLabel>(QStringLiteral("guide.toolbar.timer"));
    // QFontInfo tells which font is really used, so a requested fixed-pitch face that the system
    // replaced would show here.
    EXPECT_TRUE(QFontInfo(timer->font()).fixedPitch()) << "digits stay monospaced";
    QTest::mouseClick(pause, Qt::LeftButton);
    window.settle();
    // Asserted before the font, so that the check below is about the word and not about digits
    // still on show.
    ASSERT_EQ(timer->text(), QStringLiteral("متوقف"));
    EXPECT_FALSE(QFontInfo(timer->font()).fixedPitch());
    window.picture(QStringLiteral("step6-paused-ar"));
}

TEST(GuideLook, theWelcomeBrandRowShowsTheMarkBeforeTheName)
{
    for (const char *locale : { "en", "ar" }) {
        GuideWindow window(0, true, false, QString::fromLatin1(locale));
        auto *mark = window.find(QStringLiteral("guide.welcome.mark"));
        auto *name = window.find(QStringLiteral("guide.welcome.brand"));
        ASSERT_TRUE(mark && name) << locale;
        EXPECT_TRUE(mark->isVisible());
        EXPECT_EQ(mark->size(), QSize(27, 27));
        const QRect markBox = window.placed(mark);
        const QRect nameBox = window.placed(name);
        // The 1 is taken off because QRect::right() is the last column inside: a mark over columns
        // 100 to 126 and a name from 137 leave 137 - 126 - 1 = 10 free.
        if (QString::fromLatin1(locale) == QStringLiteral("ar"))
            EXPECT_EQ(markBox.left() - nameBox.right() - 1, 10) << locale;
        else
            EXPECT_EQ(nameBox.left() - markBox.right() - 1, 10) << locale;
        const QImage picture = window.picture(QStringLiteral("welcome-%1").arg(locale));
        int inked = 0;
        // Counts light pixels to prove that the mark is drawn and not just given room. At least 30
        // of its 27 x 27 = 729 pixels must be light.
        for (int y = markBox.top(); y <= markBox.bottom(); ++y)
            for (int x = markBox.left(); x <= markBox.right(); ++x)
                inked += picture.pixelColor(x, y).lightness() > 160;
        EXPECT_GE(inked, 30) << locale;
    }
}

} // namespace

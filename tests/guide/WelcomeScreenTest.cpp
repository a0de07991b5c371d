/*
 * Drives the onboarding view over a fake sign-in service and checks what the welcome step shows
 * and when the guide moves on. WelcomeWindow is the usual start: it prepares the model, builds the
 * view on it and offers lookups by object name. A test changes fields of the fake service, calls
 * publish() to announce them, and lets the event queue settle before it reads the widgets. Two
 * clocks are moved by hand: the virtual clock behind the demonstration loop, and the current time
 * of the animation that resizes the mock. Saved pictures are for looking at and are compared with
 * nothing.
 */
#include "BuildPaths.h"
#include "GuideModel.h"

#include "guide/OnboardingView.h"
#include "guide/call/CallScene.h"
#include "guide/call/ParticipantTile.h"
#include "guide/welcome/Spring.h"
#include "guide/welcome/WelcomeAssistantMock.h"
#include "guide/welcome/WelcomeContinueButton.h"
#include "guide/welcome/WelcomeDemonstration.h"
#include "guide/welcome/WelcomeLoop.h"
#include "guide/welcome/WelcomeScreen.h"
#include "guide/welcome/WelcomeTitle.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// The guide on its welcome step at the main window's usual size.
struct WelcomeWindow {
    // Reduced motion is the default because the answer then shows from the start and no spring is
    // under way, which keeps measurements and pictures steady. Tests of the loop or the spring
    // pass false.
    explicit WelcomeWindow(bool preview, const QString &locale = QStringLiteral("en"),
                           bool reduceMotion = true, QSize size = { 1120, 690 })
        : guide(preview)
    {
        guide.model->setLocale(locale);
        // Locale and step are set before the view exists, so it opens on the welcome in the right
        // language instead of changing to it.
        guide.model->setTutorialStep(0);
        view = std::make_unique<OnboardingView>(*guide.model, reduceMotion);
        view->resize(size);
        view->show();
        settle();
    }

    // Gives null when no child of that type has the name. text() and visible() use the result
    // unchecked, so they need a name that exists in the view.
    template<typename T = QWidget> T *find(const QString &name) const
    {
        return view->findChild<T *>(name);
    }
    QString text(const QString &name) const { return find<QLabel>(name)->text(); }
    bool visible(const QString &name) const { return find(name)->isVisible(); }
    WelcomeContinueButton *continueButton() const
    {
        return find<WelcomeContinueButton>(QStringLiteral("guide.welcome.continue"));
    }
    WelcomeTitle *title() const
    {
        return find<WelcomeTitle>(QStringLiteral("guide.welcome.title"));
    }
    FakeAuth &auth() const { return *guide.fixture.services.auth; }
    void settle() const
    {
        // Handling one event can post others, such as a layout request after a text change, so a
        // single round might leave sizes out of date.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    QRect placed(const QWidget *widget) const
    {
        // In the view's coordinates, so that widgets with different parents can be compared with
        // the view's edges and cut out of its picture.
        return QRect(widget->mapTo(view.get(), QPoint(0, 0)), widget->size());
    }
    void picture(const QString &name) const
    {
        settle();
        const QString folder = build_paths::artifact(QStringLiteral("guide"));
        QDir().mkpath(folder);
        view->grab().toImage().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Declared before the view, which works on its model, so that the view is destroyed first.
    GuideModel guide;
    std::unique_ptr<OnboardingView> view;
};

TEST(WelcomeScreen, continueWaitsForTheBrowserAndCancelReturnsToReady)
{
    WelcomeWindow window(false);
    EXPECT_EQ(window.title()->text(), QStringLiteral("Welcome to Tesrano"));
    EXPECT_EQ(window.continueButton()->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(window.visible(QStringLiteral("guide.welcome.waiting")));
    EXPECT_FALSE(window.visible(QStringLiteral("guide.welcome.message")));
    window.picture(QStringLiteral("welcome-ready-en"));

    QTest::mouseClick(window.continueButton(), Qt::LeftButton);
    ASSERT_EQ(window.auth().signIns.size(), 1U);
    EXPECT_FALSE(window.auth().signIns.front().first.has_value());
    // The click has only been recorded by the fake service; setting the flag and publishing plays
    // the part of a sign-in now open in the browser.
    window.auth().signingIn = true;
    window.auth().publish();
    window.settle();
    EXPECT_EQ(window.continueButton()->text(), QStringLiteral("Waiting for sign-in…"));
    EXPECT_FALSE(window.continueButton()->isEnabled());
    EXPECT_EQ(window.text(QStringLiteral("guide.welcome.waiting")),
              QStringLiteral("Complete sign-in in your browser. You’ll return here "
                             "automatically."));
    EXPECT_TRUE(window.visible(QStringLiteral("guide.welcome.cancel")));
    window.picture(QStringLiteral("welcome-waiting-en"));

    QTest::mouseClick(window.find<QPushButton>(QStringLiteral("guide.welcome.cancel")),
                      Qt::LeftButton);
    window.settle();
    // The test neither clears signingIn nor publishes here, so the return to ready has to come out
    // of the cancel click alone.
    EXPECT_EQ(window.auth().cancels, 1);
    EXPECT_TRUE(window.continueButton()->isEnabled());
    EXPECT_EQ(window.continueButton()->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(window.visible(QStringLiteral("guide.welcome.cancel")));
    EXPECT_FALSE(window.visible(QStringLiteral("guide.welcome.message")));
}

TEST(WelcomeScreen, aFailedSignInShowsTheServiceMessageAsPlainTextUntilAnAccountArrives)
{
    WelcomeWindow window(false);
    // Holds a tag and an ampersand, which a label left to detect rich text would interpret. text()
    // returns the same string either way, so the text format is checked as well.
    const QString message = QStringLiteral("<b>Sign-in</b> was closed & not finished.");
    window.auth().shownMessage = message;
    window.auth().publish();
    window.settle();
    const auto *notice = window.find<QLabel>(QStringLiteral("guide.welcome.message"));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), message);
    EXPECT_EQ(notice->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window.continueButton()->isEnabled());
    window.picture(QStringLiteral("welcome-notice-en"));

    // The message stays set in the service; the account alone has to hide it.
    window.auth().credentialsPresent = true;
    window.auth().publish();
    window.settle();
    EXPECT_FALSE(notice->isVisible());
}

TEST(WelcomeScreen, anArrivingAccountLeavesTheWelcomeOnceAndASignOutDoesNothing)
{
    WelcomeWindow window(true);
    AppModel &model = *window.guide.model;
    // Nothing changed: no reaction.
    window.auth().publish();
    EXPECT_EQ(model.tutorialStep(), 0);

    // From no account to one while on step 0: this is an arrival, so the guide moves to step 1
    // with no click.
    window.auth().owner = QStringLiteral("https://api.example:ada");
    window.auth().publish();
    EXPECT_EQ(model.tutorialStep(), 1);

    // Away from the welcome step, neither another account nor a sign-out
    // moves the guide.
    model.setTutorialStep(3);
    window.auth().owner = QStringLiteral("https://api.example:bob");
    window.auth().publish();
    window.auth().owner.reset();
    window.auth().publish();
    EXPECT_EQ(model.tutorialStep(), 3);

    // The sign-out was already announced on step 3. Publishing again has no account before or
    // after, so returning to the welcome must not make up for a missed reaction.
    model.setTutorialStep(0);
    window.auth().publish();
    EXPECT_EQ(model.tutorialStep(), 0);
}

TEST(WelcomeScreen, anAccountPresentAtFirstDoesNotAdvanceUntilContinue)
{
    GuideModel guide(true);
    // Set before the view is built, so the account is there from the start rather than arriving.
    // WelcomeWindow builds its view at once and leaves no room for this, so the parts are put
    // together here by hand.
    guide.fixture.services.auth->owner = QStringLiteral("https://api.example:ada");
    guide.model->setTutorialStep(0);
    OnboardingView view(*guide.model, true);
    view.show();
    // Announces the same account again, which is no change and must not count as an arrival.
    guide.fixture.services.auth->publish();
    EXPECT_EQ(guide.model->tutorialStep(), 0);
    QTest::mouseClick(view.findChild<WelcomeContinueButton *>(), Qt::LeftButton);
    EXPECT_EQ(guide.model->tutorialStep(), 1);
}

TEST(WelcomeScreen, aStoredStepBelowZeroShowsTheWelcomeAndSignInLeavesIt)
{
    WelcomeWindow window(false);
    window.auth().credentialsPresent = true;
    // What a damaged settings file can hold.
    window.guide.model->setTutorialStep(-3);
    window.settle();
    // The click below needs a button that is on screen, so the test ends here if a step of -3
    // shows something else.
    ASSERT_TRUE(window.continueButton()->isVisible());

    QTest::mouseClick(window.continueButton(), Qt::LeftButton);

    // The guide must go to step 1, not to one above the stored -3. The step is awaited for up to
    // 2000 ms while events are processed, so it need not change within the click itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.guide.model->tutorialStep() == 1; }, 2000))
        << window.guide.model->tutorialStep();
    window.settle();
    EXPECT_FALSE(window.continueButton()->isVisible());
}

TEST(WelcomeScreen, theDemonstrationLoopRunsOnlyWhileTheWelcomeIsShown)
{
    // Full motion, as the loop does not run under reduced motion.
    WelcomeWindow window(true, QStringLiteral("en"), false);
    VirtualClock &clock = window.guide.fixture.clock;
    const WelcomeLoop &loop = window.view->welcome()->loop();
    EXPECT_FALSE(loop.showingAnswer());
    clock.advance(3);
    EXPECT_TRUE(loop.showingAnswer());

    window.guide.model->setTutorialStep(1);
    window.settle();
    // The answer had just appeared when the welcome was left. A loop still running would hide it
    // after these six seconds.
    clock.advance(6);
    EXPECT_TRUE(loop.showingAnswer());

    // Back on the welcome, the screen starts over with the answer hidden,
    // at once rather than springing shut.
    auto *demonstration = window.view->welcome()->demonstration();
    auto *changing
        = demonstration->findChild<QVariantAnimation *>(QStringLiteral("guide.welcome.changing"));
    // Brings the earlier expansion to its end. Otherwise its animation could still be running
    // below and be taken for one started by the return to the welcome.
    changing->setCurrentTime(changing->duration());
    window.guide.model->setTutorialStep(0);
    // Read before events are processed: the reset has to happen within the change of step, so that
    // the old answer is not seen first.
    EXPECT_FALSE(loop.showingAnswer());
    EXPECT_NE(changing->state(), QAbstractAnimation::Running);
    window.settle();
    // 110 is the collapsed height; the expanded mock is 270 high.
    EXPECT_EQ(demonstration->mock()->height(), 110);
}

TEST(WelcomeScreen, reducedMotionShowsTheAnswerFromTheStart)
{
    WelcomeWindow window(true);
    EXPECT_TRUE(window.view->welcome()->loop().showingAnswer());
}

TEST(WelcomeScreen, arabicMirrorsTheColumnsAndKeepsTheProductName)
{
    WelcomeWindow window(false, QStringLiteral("ar"));
    const QWidget *introduction = window.find(QStringLiteral("guide.welcome.introduction"));
    EXPECT_EQ(window.view->welcome()->layoutDirection(), Qt::RightToLeft);
    // QRect::right() is the last column inside the rectangle, so a column flush with the view's
    // right edge ends at width - 1, here 1119.
    EXPECT_EQ(window.placed(introduction).right(), window.view->width() - 1);
    // The introduction takes 0.4 of the width in either direction: 448 of 1120.
    EXPECT_EQ(introduction->width(), static_cast<int>(window.view->width() * 0.4));
    EXPECT_EQ(window.title()->text(), QString::fromUtf8("مرحبًا بك في Tesrano"));
    EXPECT_EQ(window.text(QStringLiteral("guide.welcome.brand")), QStringLiteral("Tesrano"));
    EXPECT_EQ(window.continueButton()->text(), QString::fromUtf8("متابعة"));
    EXPECT_EQ(window.text(QStringLiteral("guide.welcome.language")), QString::fromUtf8("العربية"));
    window.picture(QStringLiteral("welcome-ready-ar"));
}

TEST(WelcomeScreen, theFeatureRowSetsLiveAnswersInTheSerifFaceAndTracksOnlyLatinText)
{
    struct Case {
        const char *locale;
        double liveAnswersTracking;
        double multilingualTracking;
    };
    for (const Case &row : { Case { "en", -0.6, -0.4 }, Case { "ar", 0, 0 } }) {
        WelcomeWindow window(false, QString::fromLatin1(row.locale));
        const auto *live = window.find<QLabel>(QStringLiteral("guide.welcome.liveAnswers"));
        const auto *multilingual
            = window.find<QLabel>(QStringLiteral("guide.welcome.multilingual"));
        const auto *platform = window.find<QLabel>(QStringLiteral("guide.welcome.platform"));
        // QFontInfo describes the font really found, where the label's font() gives just the
        // request. A missing serif face therefore fails here instead of passing by its requested
        // name.
        EXPECT_TRUE(QFontInfo(live->font()).family().contains(QStringLiteral("Serif")))
            << QFontInfo(live->font()).family().toStdString();
        for (const QLabel *sans : { multilingual, platform })
            EXPECT_FALSE(QFontInfo(sans->font()).family().contains(QStringLiteral("Serif")))
                << row.locale << " " << sans->objectName().toStdString();
        EXPECT_EQ(live->font().pixelSize(), 17);
        EXPECT_EQ(live->font().weight(), QFont::Medium);
        EXPECT_EQ(multilingual->font().pixelSize(), 14);
        EXPECT_EQ(multilingual->font().weight(), QFont::DemiBold);
        // Letter spacing would pull Arabic letters out of their joins.
        // Fonts keep their spacing in 64ths of a pixel.
        EXPECT_NEAR(live->font().letterSpacing(), row.liveAnswersTracking, 1.0 / 64) << row.locale;
        EXPECT_NEAR(multilingual->font().letterSpacing(), row.multilingualTracking, 1.0 / 64)
            << row.locale;
        // The platform's name is expected untranslated in both languages.
        EXPECT_EQ(platform->text(), QStringLiteral("Linux"));
        window.picture(QStringLiteral("welcome-features-") + QString::fromLatin1(row.locale));
    }
}

// Whether a text shows whole: not squeezed below what it needs, wrapped
// lines given their height, and inside the introduction column.
testing::AssertionResult showsWhole(const QWidget *text, const QWidget *column)
{
    // The column must be an ancestor of the text, as mapTo() requires. The whole rectangle has to
    // lie in the column, so a text that is wide enough but pushed over the edge fails too.
    const QRect inColumn(text->mapTo(column, QPoint(0, 0)), text->size());
    if (!column->rect().contains(inColumn))
        return testing::AssertionFailure()
            << text->objectName().toStdString() << " leaves the column";
    // A wrapping text can be narrower than its size hint and still show whole, so it is judged by
    // the height it needs at its present width. Other texts are judged by width.
    const bool wraps = text->hasHeightForWidth();
    if (!wraps && text->sizeHint().width() > text->width())
        return testing::AssertionFailure() << text->objectName().toStdString() << " is cut: needs "
                                           << text->sizeHint().width() << ", has " << text->width();
    if (wraps && text->heightForWidth(text->width()) > text->height())
        return testing::AssertionFailure()
            << text->objectName().toStdString() << " is cut: needs "
            << text->heightForWidth(text->width()) << " high, has " << text->height();
    return testing::AssertionSuccess();
}

struct NarrowCase {
    const char *name;
    QSize size;
    const char *locale;
    // Shrinking and wrapping are separate: at a width of 900 the title shrinks but stays on one
    // line, and at 640 it does both.
    bool titleShrinks;
    bool titleWraps;
    // Whether the expanded mock's toolbar has room for "Ask".
    bool newChatFits;
};

void PrintTo(const NarrowCase &row, std::ostream *out)
{
    *out << row.name;
}

class WelcomeWidths : public testing::TestWithParam<NarrowCase> { };

TEST_P(WelcomeWidths, everyTextOfTheIntroductionShowsWhole)
{
    const NarrowCase &row = GetParam();
    WelcomeWindow window(true, QString::fromLatin1(row.locale), true, row.size);
    const QWidget *column = window.find(QStringLiteral("guide.welcome.introduction"));
    EXPECT_EQ(column->width(), static_cast<int>(row.size.width() * 0.4));
    const WelcomeTitle *title = window.title();
    // The size the title really uses after fitting; full size is the upper end, so anything less
    // means that it shrank.
    const int size = title->fittedFont().pixelSize();
    EXPECT_EQ(size < WelcomeTitle::fullSize, row.titleShrinks) << size;
    // Shrinks to no less than 0.65 of its size.
    EXPECT_GE(size, 0.65 * WelcomeTitle::fullSize);
    EXPECT_EQ(title->wraps(), row.titleWraps);
    for (const char *name :
         { "guide.welcome.brand", "guide.welcome.title", "guide.welcome.tagline",
           "guide.welcome.features", "guide.welcome.continue", "guide.welcome.language" })
        EXPECT_TRUE(showsWhole(window.find(QString::fromLatin1(name)), column)) << name;
    // Covers the labels that the list above does not name. Hidden ones are skipped, since a label
    // that is not shown need not have been given its proper room.
    for (const auto *label : column->findChildren<QLabel *>()) {
        if (label->isVisible()) {
            EXPECT_TRUE(showsWhole(label, column)) << label->text().toStdString();
        }
    }
    window.picture(QStringLiteral("welcome-") + QString::fromLatin1(row.name));
}

TEST_P(WelcomeWidths, theDemonstrationsCaptionShowsWholeAndTheMockDropsItsLabelRatherThanCrowd)
{
    const NarrowCase &row = GetParam();
    WelcomeWindow window(true, QString::fromLatin1(row.locale), true, row.size);
    const QWidget *demonstration = window.find(QStringLiteral("guide.welcome.demonstration"));
    for (const char *name : { "guide.welcome.demoTagline", "guide.welcome.demoNote" })
        EXPECT_TRUE(showsWhole(window.find(QString::fromLatin1(name)), demonstration)) << name;
    const auto *mock = demonstration->findChild<WelcomeAssistantMock *>();
    ASSERT_NE(mock, nullptr);
    // Collapsed, the toolbar's label has to fit at each size in the table. Expanded, it competes
    // with wider key caps, so the narrow windows are expected to do without it.
    EXPECT_TRUE(mock->toolbarLabelFits(false));
    EXPECT_EQ(mock->toolbarLabelFits(true), row.newChatFits);
}

// The introduction column is 448, 360 and 256 pixels wide for windows of 1120, 900 and 640, which
// gives a title at full size, a smaller one on a single line, and a smaller one that wraps.
INSTANTIATE_TEST_SUITE_P(
    Sizes, WelcomeWidths,
    testing::Values(NarrowCase { "wide-en", { 1120, 690 }, "en", false, false, true },
                    NarrowCase { "wide-ar", { 1120, 690 }, "ar", false, false, true },
                    NarrowCase { "medium-en", { 900, 600 }, "en", true, false, true },
                    NarrowCase { "narrow-en", { 640, 600 }, "en", true, true, false },
                    NarrowCase { "narrow-ar", { 640, 600 }, "ar", true, true, false }),
    [](const testing::TestParamInfo<NarrowCase> &info) {
        // GoogleTest accepts letters, digits and underscores in these names, so "wide-en" becomes
        // "wideen". The pictures keep the hyphen.
        return QString::fromLatin1(info.param.name).remove(u'-').toStdString();
    });

TEST(WelcomeScreen, theTitleFadesFromItsLeadingToItsTrailingEdge)
{
    for (const char *locale : { "en", "ar" }) {
        WelcomeWindow window(true, QString::fromLatin1(locale));
        WelcomeTitle *title = window.title();
        window.settle();
        // Cut out of the whole view rather than grabbed from the title alone, so that the letters
        // are measured on the background they really have.
        const QImage image = window.view->grab().toImage().copy(window.placed(title));
        // The brightest ink of the first and the last third of the line.
        const auto brightest = [&image](int from, int to) {
            // The maximum is used because an average would depend on how many letters fall in each
            // third. It works for light letters on a dark ground.
            int most = 0;
            for (int x = from; x < to; ++x)
                for (int y = 0; y < image.height(); ++y)
                    most = std::max(most, qGray(image.pixel(x, y)));
            return most;
        };
        const int third = image.width() / 3;
        const int left = brightest(0, third);
        const int right = brightest(image.width() - third, image.width());
        // The leading edge is the right one in Arabic, so the brighter end changes sides. The
        // margin of 40 grey levels out of 255 keeps small differences between glyphs from passing
        // as a fade.
        if (title->layoutDirection() == Qt::RightToLeft)
            EXPECT_LT(left, right - 40) << locale;
        else
            EXPECT_GT(left, right + 40) << locale;
    }
}

TEST(WelcomeDemonstration, aClickOnTheMockExpandsItDownwardsOverTheCallAndBack)
{
    WelcomeWindow window(false, QStringLiteral("en"), false);
    auto *demonstration = window.view->welcome()->demonstration();
    auto *mock = demonstration->mock();
    // The top edge belongs at 0.165 of the demonstration's height. It is computed once, since it
    // must hold at each stage of the expansion.
    const double top = 0.165 * demonstration->height();
    EXPECT_FALSE(mock->expanded());
    EXPECT_EQ(mock->height(), 110);
    EXPECT_NEAR(mock->y(), top, 1);
    EXPECT_EQ(mock->toolbarLabel(), QStringLiteral("History"));
    EXPECT_EQ(mock->keyCaps(), QStringList { QStringLiteral("↓") });
    EXPECT_EQ(mock->width(), demonstration->width() - 74);
    EXPECT_EQ(demonstration->call()->width(), demonstration->width() - 48);
    window.picture(QStringLiteral("welcome-demonstration-collapsed-en"));

    // The change runs on the spring; the test holds its clock and moves it.
    auto *changing
        = demonstration->findChild<QVariantAnimation *>(QStringLiteral("guide.welcome.changing"));
    // Clicks the mock and freezes the change it starts. Paused, the animation no longer follows
    // real time, and setCurrentTime() alone decides how far it has come. The point at y = 30 lies
    // inside the mock at its collapsed height of 110 as well as at 270, so one helper serves both
    // directions.
    const auto click = [&] {
        QTest::mouseClick(mock, Qt::LeftButton, {}, QPoint(mock->width() / 2, 30));
        ASSERT_EQ(changing->state(), QAbstractAnimation::Running);
        changing->pause();
        window.settle();
    };
    click();
    EXPECT_TRUE(window.view->welcome()->loop().showingAnswer());
    EXPECT_TRUE(mock->expanded());
    // At first the mock keeps its height; a fifth of a second in it is about
    // half-way; its top edge never moves.
    EXPECT_EQ(mock->height(), 110);
    changing->setCurrentTime(200);
    window.settle();
    // The way from 110 to 270 is 160 pixels. The animation counts milliseconds and the spring
    // seconds, so 200 there is 0.2 here.
    EXPECT_NEAR(mock->height(), 110 + 160 * welcomeSpring.position(0.2), 1);
    EXPECT_NEAR(mock->y(), top, 1);
    window.picture(QStringLiteral("welcome-demonstration-expanding-en"));
    changing->setCurrentTime(changing->duration());
    window.settle();
    EXPECT_EQ(mock->height(), 270);
    EXPECT_NEAR(mock->y(), top, 1);
    // The chord the expanded toolbar names is one the app holds: Ctrl+Alt+A asks.
    EXPECT_EQ(mock->toolbarLabel(), QStringLiteral("Ask"));
    EXPECT_EQ((mock->keyCaps()), (QStringList { QStringLiteral("Ctrl+Alt"), QStringLiteral("A") }));
    // Where the mock lies over the call, the mock is on top.
    const QPoint overlap(demonstration->width() / 2, mock->geometry().bottom() - 5);
    ASSERT_TRUE(demonstration->call()->geometry().contains(overlap));
    EXPECT_EQ(demonstration->childAt(overlap), mock);
    window.picture(QStringLiteral("welcome-demonstration-expanded-en"));

    // Collapsing runs the same spring; a click during it springs back to
    // expanded from where the mock stands.
    click();
    EXPECT_FALSE(mock->expanded());
    changing->setCurrentTime(200);
    window.settle();
    EXPECT_NEAR(mock->height(), 270 - 160 * welcomeSpring.position(0.2), 1);
    window.picture(QStringLiteral("welcome-demonstration-collapsing-en"));
    // The height in the middle of collapsing, from which the next click has to turn back.
    const int turned = mock->height();
    click();
    EXPECT_TRUE(mock->expanded());
    // Turning must not jump: the new change starts from the present height, not from 110 or 270.
    EXPECT_EQ(mock->height(), turned);
    changing->setCurrentTime(200);
    window.settle();
    // The spring covers what is left of the way. Had the mock turned at 190, that would be 80
    // pixels rather than 160.
    EXPECT_NEAR(mock->height(), turned + (270 - turned) * welcomeSpring.position(0.2), 1);
    changing->setCurrentTime(changing->duration());
    window.settle();
    EXPECT_EQ(mock->height(), 270);
}

TEST(WelcomeDemonstration, reducedMotionSwitchesTheMockAtOnce)
{
    WelcomeWindow window(false, QStringLiteral("en"), true);
    auto *demonstration = window.view->welcome()->demonstration();
    auto *mock = demonstration->mock();
    // Reduced motion starts with the answer shown, so this click collapses the mock, the reverse
    // of the first click under full motion.
    ASSERT_TRUE(mock->expanded());
    QTest::mouseClick(mock, Qt::LeftButton, {}, QPoint(mock->width() / 2, 30));
    window.settle();
    // The animation object exists under reduced motion too; what counts is that the click did not
    // start it.
    EXPECT_NE(
        demonstration->findChild<QVariantAnimation *>(QStringLiteral("guide.welcome.changing"))
            ->state(),
        QAbstractAnimation::Running);
    EXPECT_FALSE(mock->expanded());
    EXPECT_EQ(mock->height(), 110);
}

TEST(WelcomeDemonstration, arabicTranslatesTheMockButKeepsTheKeyCaps)
{
    WelcomeWindow window(false, QStringLiteral("ar"));
    auto *demonstration = window.view->welcome()->demonstration();
    auto *mock = demonstration->mock();
    // Reduced motion shows the answer from the start.
    EXPECT_TRUE(mock->expanded());
    EXPECT_EQ(mock->toolbarLabel(), QStringLiteral("اسأل"));
    EXPECT_EQ((mock->keyCaps()), (QStringList { QStringLiteral("Ctrl+Alt"), QStringLiteral("A") }));
    EXPECT_EQ(mock->accessibleDescription(), QStringLiteral("اضغط لتوسيع المثال أو طيه"));
    // The question and the answer's label start on the right, beside the back
    // key and the waveform; the left half of their rows, past the return key
    // and the chip, stays bare.
    const QImage picture = mock->grab().toImage();
    // Counts the pixels brighter than grey level 90, which stand for drawn text on the dark mock.
    // The lower and right bounds are excluded, so 20 to 42 means rows 20 to 41.
    const auto ink = [&](int top, int bottom, int left, int right) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += qGray(picture.pixel(x, y)) > 90;
        return count;
    };
    const int half = picture.width() / 2;
    // The margins of 70, 40 and 140 pixels leave out the keys, the waveform and the chip, which
    // would count as ink whichever side the text starts on.
    EXPECT_GT(ink(20, 42, half, picture.width() - 70), 20);
    EXPECT_EQ(ink(20, 42, 70, half), 0);
    EXPECT_GT(ink(88, 108, half, picture.width() - 40), 10);
    EXPECT_EQ(ink(88, 108, 140, half), 0);
    auto *call = demonstration->call();
    // The call is mirrored along with the text: the candidate's tile lies to the right of the
    // interviewer's.
    EXPECT_GT(call->candidate()->x(), call->interviewer()->x());
    window.picture(QStringLiteral("welcome-demonstration-ar"));
}

} // namespace

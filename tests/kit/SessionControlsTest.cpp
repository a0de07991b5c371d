/*
 * Tests the session controls from their rules up to the live row of buttons. Tables check the
 * state derived from a phase and the text made from a number of seconds; window tests then set
 * phase, preparation, elapsed time or locale on a preview model and read the widgets back. Clicks
 * do not move the phase: they add a name to the model's `calls`, so the tests set the next phase
 * themselves and the log grows through a test. The remaining tests cover layout cost and
 * right-to-left order.
 */
#include "CaseName.h"
#include "EventCount.h"
#include "KitImages.h"
#include "ModelFixture.h"

#include "kit/ActionButton.h"
#include "kit/SessionControls.h"
#include "kit/SessionControlsState.h"
#include "kit/Theme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <limits>

namespace {

using First = SessionControlsState::FirstButton;
using Look = ActionButton::Look;

// One phase with the complete state expected for it; `name` labels the case in the test output.
struct PhaseCase {
    const char *name;
    SessionPhase phase;
    SessionControlsState expected;
};

// Must share a namespace with PhaseCase for GoogleTest to find it when printing a parameter.
void PrintTo(const PhaseCase &row, std::ostream *out)
{
    *out << row.name;
}

class SessionControlsPhases : public testing::TestWithParam<PhaseCase> { };

TEST_P(SessionControlsPhases, showTheButtonsOfThePhase)
{
    // Compares the whole state at once, so a wrong look or flag fails just as a wrong button does.
    EXPECT_EQ(SessionControlsState::forPhase(GetParam().phase), GetParam().expected);
}

// The three flags stand for first button enabled, Stop shown and Stop enabled. Finalizing has
// false, true, false: both buttons are on view and neither can be pressed, which the window test
// below confirms. Idle has true, false, false, which leaves Start alone.
INSTANTIATE_TEST_SUITE_P(
    Phase, SessionControlsPhases,
    testing::Values(PhaseCase { "idle offers start alone",
                                SessionPhase::idle,
                                { First::start, Look::primary, true, false, false } },
                    PhaseCase { "completed offers start alone",
                                SessionPhase::completed,
                                { First::start, Look::primary, true, false, false } },
                    PhaseCase { "failed offers start alone",
                                SessionPhase::failed,
                                { First::start, Look::primary, true, false, false } },
                    PhaseCase { "starting pauses and stops",
                                SessionPhase::starting,
                                { First::pause, Look::secondary, true, true, true } },
                    PhaseCase { "listening pauses and stops",
                                SessionPhase::listening,
                                { First::pause, Look::secondary, true, true, true } },
                    PhaseCase { "reconnecting pauses and stops",
                                SessionPhase::reconnecting,
                                { First::pause, Look::secondary, true, true, true } },
                    PhaseCase { "paused resumes and stops",
                                SessionPhase::paused,
                                { First::resume, Look::primary, true, true, true } },
                    PhaseCase { "stopping disables start and stop",
                                SessionPhase::stopping,
                                { First::start, Look::primary, false, true, false } },
                    PhaseCase { "finalizing disables start and stop",
                                SessionPhase::finalizing,
                                { First::start, Look::primary, false, true, false } }),
    CaseName());

// `text` is plain ASCII, as digits and a colon are expected whatever the interface language.
struct TimeCase {
    const char *name;
    double seconds;
    const char *text;
};

void PrintTo(const TimeCase &row, std::ostream *out)
{
    *out << row.name;
}

class ElapsedTime : public testing::TestWithParam<TimeCase> { };

TEST_P(ElapsedTime, readsAsWholeMinutesAndSeconds)
{
    // The fraction is dropped, not rounded, and minutes are not carried into hours: 61.5 becomes
    // 61 seconds and reads 01:01, while 6000 seconds are 100 minutes and read 100:00.
    EXPECT_EQ(elapsedText(GetParam().seconds), QString::fromLatin1(GetParam().text));
}

// The last three rows cover input that has no sensible clock reading; each must give 00:00 and not
// a garbled number.
INSTANTIATE_TEST_SUITE_P(
    Time, ElapsedTime,
    testing::Values(TimeCase { "start", 0, "00:00" },
                    TimeCase { "a part second is cut off", 59.9, "00:59" },
                    TimeCase { "one hour", 3600, "60:00" },
                    TimeCase { "minutes go past two digits", 6000, "100:00" },
                    TimeCase { "seconds roll over", 61.5, "01:01" },
                    TimeCase { "not a number counts as zero",
                               std::numeric_limits<double>::quiet_NaN(), "00:00" },
                    TimeCase { "infinity counts as zero", std::numeric_limits<double>::infinity(),
                               "00:00" },
                    TimeCase { "a negative time counts as zero", -5, "00:00" }),
    CaseName());

TEST(SessionControlsState, buttonNamesRoundTrip)
{
    for (const auto button : { First::resume, First::pause, First::start })
        EXPECT_EQ(firstButtonFromString(toString(button)), button);
    // The names are case-sensitive and separate from the button labels: "Start" is what the button
    // shows, yet it is no valid name and gives nullopt.
    EXPECT_EQ(firstButtonFromString(QStringLiteral("Start")), std::nullopt);
}

// The row over a real model in preview mode, whose session operations are
// logged instead of run.
struct ControlsWindow {
    // The row is a child of `root`, which deletes it. No layout is involved, so its place is set
    // by hand below.
    explicit ControlsWindow(AppModel &model) : controls(new SessionControls(model, &root))
    {
        Theme::apply(&root, ColorScheme::dark);
        root.resize(520, 60);
        controls->setGeometry(10, 10, 500, 40);
        // Shown because isVisible() is false for children of a window that is not.
        root.show();
    }
    ActionButton *first() const
    {
        // The lookup goes by object name, so renaming the widget in the controls makes this return
        // null and the tests that use it crash.
        return controls->findChild<ActionButton *>(QStringLiteral("sessionControls.first"));
    }
    ActionButton *stop() const
    {
        return controls->findChild<ActionButton *>(QStringLiteral("sessionControls.stop"));
    }
    QLabel *time() const
    {
        return controls->findChild<QLabel *>(QStringLiteral("sessionControls.time"));
    }

    // Must stay declared before `controls`: members are built in this order, and the constructor
    // hands &root to the new row.
    QWidget root;
    SessionControls *controls;
};

TEST(SessionControls, followsThePhaseAndCallsOnlyTheShownOperation)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    ControlsWindow window(*model);
    EXPECT_EQ(window.first()->text(), QStringLiteral("Start"));
    // isHidden() asks whether the button itself was hidden, where a false isVisible() could also
    // come from a hidden window.
    EXPECT_TRUE(window.stop()->isHidden());

    model->setPhase(SessionPhase::paused);
    EXPECT_EQ(window.first()->text(), QStringLiteral("Resume"));
    EXPECT_EQ(window.first()->look(), Look::primary);
    EXPECT_TRUE(window.stop()->isVisible());
    EXPECT_TRUE(window.stop()->isEnabled());
    QTest::mouseClick(window.first(), Qt::LeftButton);
    // Exactly one entry shows that the click called resume and nothing besides it.
    EXPECT_EQ(model->calls, std::vector<QString> { QStringLiteral("resume") });

    // Set by the test, because the logged resume did not change the phase.
    model->setPhase(SessionPhase::starting);
    EXPECT_EQ(window.first()->text(), QStringLiteral("Pause"));
    EXPECT_EQ(window.first()->look(), Look::secondary);
    QTest::mouseClick(window.first(), Qt::LeftButton);
    QTest::mouseClick(window.stop(), Qt::LeftButton);
    EXPECT_EQ(model->calls,
              (std::vector<QString> { QStringLiteral("resume"), QStringLiteral("pause"),
                                      QStringLiteral("stop") }));

    model->setPhase(SessionPhase::finalizing);
    EXPECT_EQ(window.first()->text(), QStringLiteral("Start"));
    EXPECT_FALSE(window.first()->isEnabled());
    EXPECT_TRUE(window.stop()->isVisible());
    EXPECT_FALSE(window.stop()->isEnabled());
    // Both buttons are disabled now, so these clicks must leave the log at the three calls made
    // before.
    QTest::mouseClick(window.first(), Qt::LeftButton);
    QTest::mouseClick(window.stop(), Qt::LeftButton);
    EXPECT_EQ(model->calls.size(), 3U);
}

// A start waiting before its session begins (the listen control's
// preparation, the stored sign-in still loading) shows as one starting:
// Pause and Stop, either of which calls it off.
TEST(SessionControls, showAStartBeingPreparedAsStarting)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    ControlsWindow window(*model);
    // The phase is still idle here, so Pause and Stop can come from the preparation flag alone.
    model->setPreparingListening(true);
    EXPECT_EQ(window.first()->text(), QStringLiteral("Pause"));
    EXPECT_EQ(window.first()->look(), Look::secondary);
    EXPECT_TRUE(window.stop()->isVisible());
    EXPECT_TRUE(window.stop()->isEnabled());
    QTest::mouseClick(window.first(), Qt::LeftButton);
    // Stop still works after Pause because the logged call did not end the preparation.
    QTest::mouseClick(window.stop(), Qt::LeftButton);
    EXPECT_EQ(model->calls,
              (std::vector<QString> { QStringLiteral("pause"), QStringLiteral("stop") }));

    // A session that runs shows its own phase.
    model->setPhase(SessionPhase::paused);
    EXPECT_EQ(window.first()->text(), QStringLiteral("Resume"));
    model->setPhase(SessionPhase::idle);
    // Start returns once the phase is idle and the flag is off; idle alone would still show the
    // preparation.
    model->setPreparingListening(false);
    EXPECT_EQ(window.first()->text(), QStringLiteral("Start"));
    EXPECT_TRUE(window.stop()->isHidden());
}

TEST(SessionControls, theTimeChangingEachSecondLaysOutNothingAroundIt)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    QWidget page;
    // A layout around the controls is needed here: a size change inside them would reach the page
    // as a LayoutRequest.
    auto *column = new QVBoxLayout(&page);
    auto *controls = new SessionControls(*model, &page);
    column->addWidget(controls);
    page.resize(520, 80);
    page.show();
    model->setPhase(SessionPhase::listening);
    // Delivers the requests caused by showing the page and changing the phase, so that the counter
    // starts from a settled layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EventCount requests { QEvent::LayoutRequest };
    requests.watch(&page);

    for (int second = 1; second <= 5; ++second) {
        model->setElapsed(second);
        // Delivered in each round, since Qt merges layout requests that are still pending for the
        // same widget and several changes could pass as one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    auto *time = controls->findChild<QLabel *>(QStringLiteral("sessionControls.time"));
    // Checks that the label really was updated, without which a count of zero would mean little.
    EXPECT_EQ(time->text(), QStringLiteral("00:05"));
    EXPECT_EQ(requests.count, 0);

    // A time that needs more room than it had still gets it.
    model->setElapsed(6000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(time->text(), QStringLiteral("100:00"));
    EXPECT_GE(time->width(), time->sizeHint().width());
}

TEST(SessionControls, arabicMirrorsTheRowButTheTimeReadsLeftToRight)
{
    ModelFixture fixture;
    const auto model = fixture.makeModel(true);
    ControlsWindow window(*model);
    model->setLocale(QStringLiteral("ar"));
    // ControlsWindow does not follow the locale, so the test turns the window itself; setLocale()
    // supplies the words.
    window.root.setLayoutDirection(Qt::RightToLeft);
    model->setPhase(SessionPhase::paused);
    // The fraction is cut off, so 6000.4 reads as 100:00 below.
    model->setElapsed(6000.4);
    EXPECT_EQ(window.first()->text(), QStringLiteral("استئناف"));
    EXPECT_EQ(window.stop()->text(), QStringLiteral("إنهاء"));
    // Steps through the phases to read the other labels of the first button in Arabic.
    model->setPhase(SessionPhase::listening);
    EXPECT_EQ(window.first()->text(), QStringLiteral("إيقاف مؤقت"));
    model->setPhase(SessionPhase::idle);
    EXPECT_EQ(window.first()->text(), QStringLiteral("بدء"));
    // Back to paused, because idle hides Stop and the positions below need it on view.
    model->setPhase(SessionPhase::paused);

    EXPECT_EQ(window.time()->text(), QStringLiteral("100:00"));
    EXPECT_EQ(window.time()->layoutDirection(), Qt::LeftToRight);
    // Mirrored: the first button at the right end, the time at the left.
    EXPECT_GT(window.first()->x(), window.stop()->x());
    EXPECT_LT(window.time()->x(), window.stop()->x());
    KitImages::saveArtifact(KitImages::render(&window.root, Qt::black, 2),
                            QStringLiteral("session-controls-ar"));
}

} // namespace

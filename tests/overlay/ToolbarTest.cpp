/*
 * Drives the overlay's toolbar inside the installed panel: tests click its buttons or set states
 * on the model, then check the controls, the model's page and the panel's size. ToolbarTest builds
 * the services, the model and the overlay, and the table-driven suites derive from it. A change on
 * the model is followed by processEvents before the widgets are checked, so that queued updates
 * and layout have run. The pictures saved along the way are for looking at; no test compares them
 * with a stored one.
 */
#include "BuildPaths.h"
#include "ModelFixture.h"

#include "kit/LanguagePicker.h"
#include "kit/Theme.h"
#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayView.h"
#include "overlay/toolbar/OverlayControlButton.h"
#include "overlay/toolbar/OverlayToolbar.h"
#include "overlay/transcript/LevelBar.h"
#include "overlay/transcript/LiveTranscriptBand.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>
#include <optional>

namespace {

QString artifact(const QString &name)
{
    // QImage::save does not create folders, and grab() ignores its result, so the folder has to
    // exist first. mkpath also succeeds when it is already there.
    QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
    return build_paths::artifact(QStringLiteral("overlay-%1.png").arg(name));
}

// Segments with different numbers do not overlap: number 3 runs from 3000 to 3900 ms and number 4
// starts at 4000. Each call makes a new id, and the text depends on the track alone, which lets a
// test recognise rows by how they begin.
TranscriptSegment segment(int number, Track track, bool final = true)
{
    TranscriptSegment s;
    s.id = QUuid::createUuid();
    s.track = track;
    s.startMS = number * 1000;
    s.endMS = s.startMS + 900;
    s.text = track == Track::system ? QStringLiteral("Tell me about a project you led.")
                                    : QStringLiteral("I led the move of our billing service");
    s.final = final;
    return s;
}

// The real panel with its toolbar and bands over a preview model, on the
// offscreen platform, placed on the tall screen.
class ToolbarTest : public testing::Test {
protected:
    ToolbarTest()
    {
        // Stored before the overlay is installed, so that it is there when the panel looks for its
        // frame. The width of 600 is what the geometry checks in the tests below count on.
        fixture.settings->setValue(QStringLiteral("overlay.v2.frame.L"),
                                   QStringLiteral("2000,100,600,112"));
        overlay.emplace(installAssistantOverlay(*model, *fixture.settings, false));
        model->openLibrary = [this] { ++libraryOpened; };
        overlay->controller.show(false);
        QApplication::processEvents();
    }

    OverlayView &view() const { return overlay->panel.view(); }
    OverlayToolbar *toolbar() const { return view().findChild<OverlayToolbar *>(); }
    // Looks a control up by its object name. findChild also returns hidden widgets, so a result
    // says nothing about visibility; it is null when the name is missing or the widget is not of
    // the type asked for.
    template<typename Widget = OverlayControlButton> Widget *control(const char *name) const
    {
        return view().findChild<Widget *>(QString::fromLatin1(name));
    }
    // Visible here means that the ancestors are visible too, which is why the constructor shows
    // the panel. A control that does not exist and one that is hidden both give false.
    bool shown(const char *name) const
    {
        QWidget *widget = control<QWidget>(name);
        return widget && widget->isVisible();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the lines after the
    // call still run. The events processed at the end let work queued by the click finish before
    // the caller checks anything.
    void click(const char *name)
    {
        QAbstractButton *button = control<QAbstractButton>(name);
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    QImage grab(const QString &name) const
    {
        QApplication::processEvents();
        const QImage image = overlay->panel.grab().toImage();
        image.save(artifact(name));
        return image;
    }

    // The order of the members matters. The model is made from the fixture, and the overlay is
    // installed on both, so it is declared after them and destroyed before them. It is optional
    // because the constructor has to write the settings before the overlay can be made.
    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    std::optional<AssistantOverlay> overlay;
    int libraryOpened = 0;
};

TEST_F(ToolbarTest, IsTheBottomRowWithItsControlsInOrder)
{
    QWidget *row = view().row(OverlayRow::toolbar);
    ASSERT_TRUE(toolbar());
    EXPECT_EQ(toolbar()->parentWidget(), row);
    EXPECT_EQ(toolbar()->geometry(), QRect(0, 0, 600, 54));

    // Leading pair, a middle group, History at the trailing edge; the
    // session's buttons and the chevron are absent while idle.
    const std::vector<const char *> order { "overlay.language", "overlay.settings",
                                            "overlay.snapshot", "overlay.exclusion",
                                            "overlay.tools",    "overlay.listening",
                                            "overlay.history" };
    // Starts below zero so that the first control may stand at x = 0. The strict comparison in the
    // loop then also fails for two controls at the same place.
    int left = -1;
    for (const char *name : order) {
        QWidget *widget = control<QWidget>(name);
        ASSERT_TRUE(widget && widget->isVisible()) << name;
        EXPECT_GT(widget->x(), left) << name;
        // The std::string makes this compare characters; two const char pointers would compare
        // addresses. The language picker may be as narrow as 32 pixels, the other controls 34.
        EXPECT_GE(widget->width(), name == std::string("overlay.language") ? 32 : 34) << name;
        left = widget->x();
    }
    EXPECT_FALSE(shown("overlay.answerNow"));
    EXPECT_FALSE(shown("overlay.stop"));
    EXPECT_FALSE(shown("overlay.chevron"));
    EXPECT_EQ(control("overlay.settings")->accessibleName(), QStringLiteral("Tesrano · Settings"));

    // The middle group sits midway between the settings button and History.
    const int before
        = control("overlay.snapshot")->x() - control("overlay.settings")->geometry().right();
    const int after
        = control("overlay.history")->x() - control("overlay.listening")->geometry().right();
    // QRect::right() is x + width - 1, so each gap comes out one pixel too wide and the difference
    // is unaffected. A button at 40 with width 34 ends at 73; a neighbour at 200 gives 127 for 126
    // free pixels. Two pixels of slack allow for an uneven split of the free space.
    EXPECT_LE(std::abs(before - after), 2);
    grab(QStringLiteral("toolbar-idle"));
}

// The phase and the two flags after it are fed to the model; the other fields are what the toolbar
// should show. answerNowEnabled and answerNowText are read only when controls is true, so rows
// without session buttons leave them false and empty.
struct SessionCase {
    const char *name;
    SessionPhase phase;
    bool checking;
    bool preparing;
    bool controls;
    bool answerNowEnabled;
    QString answerNowText;
    bool spinner;
    QString listeningName;
};

class ToolbarSessionTest : public ToolbarTest, public testing::WithParamInterface<SessionCase> { };

TEST_P(ToolbarSessionTest, FollowsTheSession)
{
    const SessionCase &c = GetParam();
    model->setMode(QStringLiteral("live"));
    model->setPhase(c.phase);
    model->setAnswerCheckInProgress(c.checking);
    model->setPreparingListening(c.preparing);
    QApplication::processEvents();

    EXPECT_EQ(shown("overlay.answerNow"), c.controls);
    EXPECT_EQ(shown("overlay.stop"), c.controls);
    if (c.controls) {
        EXPECT_EQ(control("overlay.answerNow")->isEnabled(), c.answerNowEnabled);
        EXPECT_EQ(control("overlay.answerNow")->text(), c.answerNowText);
    }
    EXPECT_EQ(shown("overlay.listening.spinner"), c.spinner);
    EXPECT_EQ(control("overlay.listening")->accessibleName(), c.listeningName);
    // The case name becomes part of the picture's file name as well as of the test's name, so it
    // must be unique and made of letters, digits or underscores.
    grab(QStringLiteral("toolbar-%1").arg(QString::fromLatin1(c.name)));
}

// The spinner and the session buttons are independent: preparing while idle gives the spinner
// alone, starting gives both, and listening gives the buttons alone. During a check the Answer now
// button stays visible but is disabled and changes its text.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolbarSessionTest,
    testing::Values(SessionCase { "preparingShowsTheSpinnerOnly",
                                  SessionPhase::idle,
                                  false,
                                  true,
                                  false,
                                  false,
                                  {},
                                  true,
                                  QStringLiteral("Start listening") },
                    SessionCase { "startingShowsADisabledAnswerNow", SessionPhase::starting, false,
                                  false, true, false, QStringLiteral("Answer now"), true,
                                  QStringLiteral("Start listening") },
                    SessionCase { "listeningOffersAnswerNow", SessionPhase::listening, false, false,
                                  true, true, QStringLiteral("Answer now"), false,
                                  QStringLiteral("Pause listening") },
                    SessionCase { "aRunningCheckIsThinking", SessionPhase::listening, true, false,
                                  true, false, QStringLiteral("Thinking…"), false,
                                  QStringLiteral("Pause listening") },
                    SessionCase { "completedHasNoSessionControls",
                                  SessionPhase::completed,
                                  false,
                                  false,
                                  false,
                                  false,
                                  {},
                                  false,
                                  QStringLiteral("Start listening") }),
    [](const testing::TestParamInfo<SessionCase> &info) { return info.param.name; });

// An empty selectedSource means that no source is chosen. The snapshot button stays in the panel
// only when the chosen id is also among listedSources: "d:1" chosen from "d:1" and "w:7" stays,
// while "w:7" chosen with only "d:1" listed leads to the sources page.
struct RouteCase {
    const char *name;
    const char *button;
    QString selectedSource;
    QStringList listedSources;
    QString page; // empty: the page stays
};

class ToolbarRouteTest : public ToolbarTest, public testing::WithParamInterface<RouteCase> { };

TEST_P(ToolbarRouteTest, OpensItsPageInTheMainWindow)
{
    const RouteCase &c = GetParam();
    fixture.services.screen->chosenID = c.selectedSource;
    for (const QString &id : c.listedSources)
        fixture.services.screen->listed.append({ id, id });
    // No row expects "prepare" as its destination, so a button that does nothing cannot pass for
    // one that opens a page.
    model->setPage(QStringLiteral("prepare"));
    const int capturesBefore = fixture.services.screen->captures;
    click(c.button);

    // For a row that stays, only the page and the library count are checked. A capture may start
    // after the click has returned, so waiting for one is left to the test of the closed window
    // below.
    if (c.page.isEmpty()) {
        EXPECT_EQ(model->page(), QStringLiteral("prepare"));
        EXPECT_EQ(libraryOpened, 0);
    } else {
        EXPECT_EQ(model->page(), c.page);
        EXPECT_EQ(libraryOpened, 1);
        EXPECT_EQ(fixture.services.screen->captures, capturesBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ToolbarRouteTest,
    testing::Values(
        RouteCase {
            "settingsOpensTheAccount", "overlay.settings", {}, {}, QStringLiteral("account") },
        RouteCase {
            "historyOpensTheLibrary", "overlay.history", {}, {}, QStringLiteral("sessions") },
        RouteCase { "snapshotWithoutASourceOpensSources",
                    "overlay.snapshot",
                    {},
                    { QStringLiteral("d:1") },
                    QStringLiteral("sources") },
        RouteCase { "snapshotWithAListedSourceStaysInThePanel",
                    "overlay.snapshot",
                    QStringLiteral("d:1"),
                    { QStringLiteral("d:1"), QStringLiteral("w:7") },
                    {} },
        RouteCase { "snapshotWithASourceNoLongerListedOpensSources",
                    "overlay.snapshot",
                    QStringLiteral("w:7"),
                    { QStringLiteral("d:1") },
                    QStringLiteral("sources") }),
    [](const testing::TestParamInfo<RouteCase> &info) { return info.param.name; });

struct MotionCase {
    const char *name;
    const char *reduceMotion; // the variable's value; null: unset
    bool turns;
};

// Set before the panel is made, which reads it once.
class MotionRequest {
protected:
    // The environment belongs to the whole process. A null value therefore removes the variable
    // rather than leaving it alone, so a setting inherited from outside cannot decide the default
    // case.
    explicit MotionRequest(const char *value)
    {
        if (value)
            qputenv("TESRANO_REDUCE_MOTION", value);
        else
            qunsetenv("TESRANO_REDUCE_MOTION");
    }
    ~MotionRequest() { qunsetenv("TESRANO_REDUCE_MOTION"); }
};

// Bases are constructed in the order written here, so MotionRequest sets the variable before
// ToolbarTest makes the panel; swapping the two would let the panel read the old value.
// Destruction runs the other way, and the panel is gone before the variable is unset.
class ToolbarMotionTest : public testing::WithParamInterface<MotionCase>,
                          private MotionRequest,
                          public ToolbarTest {
protected:
    // GetParam() can be used this early because GoogleTest sets the parameter before it constructs
    // the fixture.
    ToolbarMotionTest() : MotionRequest(GetParam().reduceMotion) { }
};

TEST_P(ToolbarMotionTest, ListeningSpinnerTurnsOnlyWhereMotionIsWelcome)
{
    model->setMode(QStringLiteral("live"));
    model->setPreparingListening(true);
    QApplication::processEvents();
    QWidget *spinner = control<QWidget>("overlay.listening.spinner");
    ASSERT_TRUE(spinner && spinner->isVisible());
    const QImage first = spinner->grab().toImage();
    // A quarter of a turn, never a whole one.
    QTest::qWait(250);
    const QImage later = spinner->grab().toImage();
    // QImage compares contents, so equal pictures mean that the spinner stood still. A whole turn
    // between the two grabs would look the same, hence the short wait.
    EXPECT_EQ(first != later, GetParam().turns);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ToolbarMotionTest,
    testing::Values(MotionCase { "turnsByDefault", nullptr, true },
                    MotionCase { "turnsWhenTheRequestIsZero", "0", true },
                    MotionCase { "standsStillWhenLessMotionIsAsked", "1", false }),
    [](const testing::TestParamInfo<MotionCase> &info) { return info.param.name; });

TEST_F(ToolbarTest, SnapshotOfAWindowThatClosedOpensSourcesAndKeepsTheAttachedScreenshot)
{
    FakeScreenContext &screen = *fixture.services.screen;
    screen.listed = { { QStringLiteral("d:1"), QStringLiteral("Display 1") },
                      { QStringLiteral("w:7"), QStringLiteral("Editor · notes.txt") } };
    screen.setSelectedID(QStringLiteral("w:7"));
    model->setPage(QStringLiteral("prepare"));
    click("overlay.snapshot");
    // The capture need not be done when the click returns, so this waits for the count. It also
    // makes sure that the first capture is over before the second press is judged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.captures == 1; }));
    // Set by hand to stand for an attached screenshot, so that the end of the test can tell
    // whether the second press dropped it.
    screen.snapshot = true;
    EXPECT_EQ(model->page(), QStringLiteral("prepare"));

    // The window closes; the next refresh of the list leaves it out.
    screen.listed.removeLast();
    // Only the list has changed; the test does not touch the selection, which it last set to
    // "w:7".
    screen.publish();
    click("overlay.snapshot");

    EXPECT_EQ(model->page(), QStringLiteral("sources"));
    EXPECT_EQ(libraryOpened, 1);
    // Gives a capture queued by the second press the chance to run, so that a count still at 1
    // means none was started.
    QApplication::processEvents();
    EXPECT_EQ(screen.captures, 1) << "nothing is captured";
    EXPECT_TRUE(screen.snapshot) << "the attached screenshot stays";
    EXPECT_EQ(model->error(), std::nullopt);
}

TEST_F(ToolbarTest, ToolsMenuOpensPagesAndTheSharingDetails)
{
    QMenu *menu = toolbar()->toolsMenu();
    const QList<QAction *> entries = menu->actions();
    // An ASSERT, because the entries are then reached by index. The separator counts as an entry:
    // it is number 3, which puts the sharing details at 4.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Prepare interview"));
    EXPECT_TRUE(entries[3]->isSeparator());
    EXPECT_EQ(control("overlay.tools")->size(), QSize(34, 34));

    click("overlay.tools");
    // Reaching this line with the menu open shows that the click does not wait for the menu to
    // close, as QMenu::exec() would.
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    entries[2]->trigger();
    EXPECT_EQ(model->page(), QStringLiteral("shortcuts"));

    // The details band opens in its row, and "Got it" closes it again.
    const int closedHeight = overlay->panel.height();
    entries[4]->trigger();
    QApplication::processEvents();
    EXPECT_EQ(model->overlayDetails(), QStringLiteral("sharing"));
    EXPECT_TRUE(view().row(OverlayRow::details)->isVisible());
    EXPECT_EQ(overlay->panel.height(), closedHeight + 176);
    QPushButton *gotIt = nullptr;
    // The button is found by its visible text, so this search depends on the panel being in
    // English.
    for (QPushButton *button : view().row(OverlayRow::details)->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("Got it"))
            gotIt = button;
    ASSERT_TRUE(gotIt);
    grab(QStringLiteral("toolbar-details"));
    QTest::mouseClick(gotIt, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(model->overlayDetails().isEmpty());
    EXPECT_EQ(overlay->panel.height(), closedHeight);
}

TEST_F(ToolbarTest, ExclusionEyeAndChevronActOnTheModel)
{
    // The first press must turn the exclusion on and the second off, so the test relies on the
    // model starting without it. The accessible description carries the state, and is checked
    // along with the model each time.
    click("overlay.exclusion");
    EXPECT_TRUE(model->presentation().exclusionRequested());
    EXPECT_EQ(control("overlay.exclusion")->accessibleDescription(), QStringLiteral("On"));
    click("overlay.exclusion");
    EXPECT_FALSE(model->presentation().exclusionRequested());
    EXPECT_EQ(control("overlay.exclusion")->accessibleDescription(), QStringLiteral("Off"));

    // The chevron is absent until there is an answer to collapse, so one is set before it is
    // looked for.
    model->setAnswer(QStringLiteral("Lead with the outcome."));
    QApplication::processEvents();
    ASSERT_TRUE(shown("overlay.chevron"));
    click("overlay.chevron");
    EXPECT_TRUE(model->answerCollapsed());
    click("overlay.chevron");
    EXPECT_FALSE(model->answerCollapsed());

    model->setMode(QStringLiteral("live"));
    model->setPhase(SessionPhase::listening);
    QApplication::processEvents();
    click("overlay.stop");
    // The whole list is compared, so this also shows that the presses on the eye and the chevron
    // recorded no call of their own.
    EXPECT_EQ(model->calls, std::vector<QString> { QStringLiteral("stop") });
}

TEST_F(ToolbarTest, ArabicMirrorsTheRowAndTranslatesItsNames)
{
    // The locale changes while the panel is already shown, so existing controls have to take on
    // new names and places.
    model->setLocale(QStringLiteral("ar"));
    QApplication::processEvents();
    EXPECT_EQ(control("overlay.settings")->accessibleName(), QStringLiteral("Tesrano · الإعدادات"));
    EXPECT_EQ(control("overlay.history")->text(), QStringLiteral("السجل"));
    // The language picker at the right edge, History at the left.
    EXPECT_GT(control<LanguagePicker>("overlay.language")->x(), 500);
    EXPECT_LT(control("overlay.history")->x(), 100);
    grab(QStringLiteral("toolbar-arabic"));
}

TEST_F(ToolbarTest, LiveTranscriptBandShowsTheCurrentRecordInItsRow)
{
    SessionRecord record;
    record.id = QUuid::createUuid();
    // Even numbers go to the system track and odd ones to the microphone, which makes two final
    // segments of each. The fifth segment, added after the loop, is not final.
    for (int i = 0; i < 4; ++i)
        (void)record.transcript.merge(segment(i, i % 2 ? Track::microphone : Track::system));
    (void)record.transcript.merge(segment(5, Track::system, false));
    model->setMode(QStringLiteral("live"));
    model->setCurrent(record);
    model->setPhase(SessionPhase::listening);
    model->setMeters({ { Track::microphone, 0.7 }, { Track::system, 0.3 } });
    QApplication::processEvents();
    // Rows made in the dark scheme follow a change to the light one.
    model->setAppearance(QStringLiteral("light"));
    QApplication::processEvents();

    QWidget *row = view().row(OverlayRow::liveTranscript);
    ASSERT_TRUE(row->isVisible());
    auto *band = row->findChild<LiveTranscriptBand *>();
    ASSERT_TRUE(band);
    EXPECT_EQ(band->geometry(), QRect(0, 0, 600, 130));
    // The expected colours come from the light theme, so a row that kept its dark colours after
    // the change fails below.
    const Theme light = Theme::forScheme(ColorScheme::light);
    int rows = 0;
    for (QLabel *label : band->findChildren<QLabel *>()) {
        // The band has other labels too; the rows are told apart by the openings of the two texts
        // that segment() uses.
        if (!label->text().startsWith(QStringLiteral("Tell me"))
            && !label->text().startsWith(QStringLiteral("I led")))
            continue;
        ++rows;
        EXPECT_TRUE(label->palette().color(QPalette::WindowText) == light.text
                    || label->palette().color(QPalette::WindowText) == light.secondary);
    }
    // Four final segments and the unfinished one. The count also keeps the colour check from
    // passing because no label matched.
    EXPECT_EQ(rows, 5);
    auto *microphone
        = band->findChild<LevelBar *>(QStringLiteral("overlay.liveTranscript.microphone"));
    ASSERT_TRUE(microphone);
    // The bar counts in thousandths: the meter's 0.7 becomes 700.
    EXPECT_EQ(microphone->level(), 700);
    grab(QStringLiteral("toolbar-live-light"));
}

} // namespace

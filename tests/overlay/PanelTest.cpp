/*
 * Drives the real overlay panel through its model and controller and checks what comes out: window
 * flags, row geometry, pixels, focus, saved frames and reported interactions. A test first calls
 * install(), which fills the settings and then builds the overlay on them; after that it changes
 * the model or sends input, lets the event loop run, and reads the panel back. Expected positions
 * are absolute desktop coordinates, so they hold only on the two-screen layout that the first test
 * checks. The control button is tested by itself, without a panel. Grabbed pictures are also saved
 * as artifacts.
 */
#include "BuildPaths.h"
#include "EventCount.h"
#include "GeometryPrinters.h"
#include "ModelFixture.h"

#include "kit/Theme.h"
#include "overlay/answer/ComposerRow.h"
#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayGlass.h"
#include "overlay/panel/OverlayView.h"
#include "overlay/toolbar/OverlayControlButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <optional>

namespace {

QString artifact(const QString &name)
{
    // Saving an image does not create missing directories, so the directory is made before the
    // path is handed out.
    QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
    return build_paths::artifact(QStringLiteral("overlay-%1.png").arg(name));
}

// The real panel over a preview model, on the two offscreen screens: "L"
// 1440 × 700 and "R" 1920 × 1080 to its right.
class PanelTest : public testing::Test {
protected:
    // Settings are written before the overlay is built from them. An empty `savedFrame` leaves the
    // key unset, and the panel then takes its default place.
    void install(const QString &savedFrame = {}, bool reduceTransparency = false)
    {
        if (!savedFrame.isEmpty())
            fixture.settings->setValue(QStringLiteral("overlay.v2.frame.L"), savedFrame);
        fixture.settings->setValue(QStringLiteral("overlay.reduceTransparency"),
                                   reduceTransparency);
        overlay.emplace(installAssistantOverlay(*model, *fixture.settings, false));
        // Collects each reported interaction in order. Tests that look at the list clear it after
        // showing the panel, so that only their own action counts.
        overlay->controller.onInteraction
            = [this](const QString &interaction) { interactions.append(interaction); };
    }

    AssistantPanel &panel() const { return overlay->panel; }
    OverlayView &view() const { return overlay->panel.view(); }
    QWidget *row(OverlayRow row) const { return view().row(row); }

    QImage grab(const QString &name) const
    {
        // Pending layout has to run first, or the picture could show the rows of the previous
        // state. The conversion to plain ARGB32 gives colours that are not multiplied by alpha.
        QApplication::processEvents();
        const QImage image = panel().grab().toImage().convertToFormat(QImage::Format_ARGB32);
        image.save(artifact(name));
        return image;
    }

    // Opens the rows for live listening, the answer and the details, but sets no listening
    // message. Being busy is enough to open the answer, without any text.
    void showAllRows()
    {
        model->setMode(QStringLiteral("live"));
        model->setPhase(SessionPhase::listening);
        model->setBusy(true);
        model->setOverlayDetails(QStringLiteral("sharing"));
    }

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    // Empty until install() fills it, so panel(), view() and row() must not be called earlier. It
    // is declared after the fixture and the model and so is destroyed before them, while the
    // settings and model it was built on still exist.
    std::optional<AssistantOverlay> overlay;
    QStringList interactions;
};

TEST_F(PanelTest, OffscreenPlatformHasTheTwoScreensOfItsConfigFile)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // Stops the test here if the count differs, since the lines below index both screens.
    ASSERT_EQ(screens.size(), 2);
    EXPECT_EQ(screens[0]->name(), QStringLiteral("L"));
    EXPECT_EQ(screens[0]->geometry(), QRect(0, 0, 1440, 700));
    EXPECT_EQ(screens[1]->name(), QStringLiteral("R"));
    EXPECT_EQ(screens[1]->geometry(), QRect(1440, 0, 1920, 1080));
}

TEST_F(PanelTest, IsAFramelessToolAboveOthersShownWithoutActivation)
{
    install();

    EXPECT_TRUE(panel().windowFlags().testFlags(Qt::Tool | Qt::FramelessWindowHint
                                                | Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel().testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel().testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(panel().minimumSize(), QSize(480, 112));
    EXPECT_EQ(panel().maximumSize(), QSize(760, 800));
    EXPECT_FALSE(panel().isVisible());
    // The default place on L is 24 pixels in from the top right corner: 1440 - 600 - 24 = 816.
    EXPECT_EQ(panel().frame(), QRect(816, 24, 600, 112));
}

// Every reachable combination of rows, on the tall screen.
TEST_F(PanelTest, HeightIsTheSumOfItsVisibleRowsForEveryCombination)
{
    // x = 2000 lies on R, which starts at 1440. Its height of 1080 exceeds the panel's maximum of
    // 800, so the screen does not force the answer to shrink.
    install(QStringLiteral("2000,100,600,112"));
    // Each bit switches one row group: 5 is binary 0101, so answer and message are on, details and
    // live off. The same panel goes through all 16 values, so rows must also close properly after
    // an earlier round.
    for (int combination = 0; combination < 16; ++combination) {
        const bool answer = combination & 1;
        const bool details = combination & 2;
        const bool message = combination & 4;
        const bool live = combination & 8;
        SCOPED_TRACE(QStringLiteral("answer %1, details %2, message %3, live %4")
                         .arg(answer)
                         .arg(details)
                         .arg(message)
                         .arg(live)
                         .toStdString());
        model->setBusy(answer);
        model->setOverlayDetails(details ? QStringLiteral("sharing") : QString());
        model->setListeningMessage(message ? QStringLiteral("Microphone unavailable") : QString());
        model->setMode(live ? QStringLiteral("live") : QStringLiteral("capture-check"));
        model->setPhase(live ? SessionPhase::listening : SessionPhase::idle);
        overlay->controller.show(false);
        QApplication::processEvents();

        EXPECT_EQ(panel().height(), int(model->overlayHeight()));
        // Running top edge of the next visible row. This needs `allOverlayRows` to be in order
        // from top to bottom. A composer of 58 and a toolbar of 54 alone would give tops of 0 and
        // 58 and end at 112.
        int top = 0;
        for (const OverlayRow shown : allOverlayRows) {
            const bool visible = view().state().rows.contains(shown);
            EXPECT_EQ(row(shown)->isVisible(), visible) << toString(shown).toStdString();
            if (!visible)
                continue;
            EXPECT_EQ(row(shown)->geometry(), QRect(0, top, 600, overlayRowHeight(shown)))
                << toString(shown).toStdString();
            top += overlayRowHeight(shown);
        }
        // The rows must fill the panel exactly, with no gap or margin left below the last one.
        EXPECT_EQ(top, panel().height());
    }
    // The loop ends on 15, with all four bits set, so this picture shows the fullest panel.
    grab(QStringLiteral("all-rows"));
}

TEST_F(PanelTest, LowWorkAreaShrinksTheAnswerAreaAndKeepsTheToolbar)
{
    install();
    showAllRows();
    overlay->controller.show(false);
    QApplication::processEvents();

    // The panel takes the full 700 pixels of L and moves up from y = 24 to 0. Composer and toolbar
    // keep their 58 and 54, the answer gets 258, and the other open rows share the remaining 330.
    EXPECT_EQ(panel().frame(), QRect(816, 0, 600, 700));
    EXPECT_EQ(row(OverlayRow::answer)->height(), 258);
    EXPECT_EQ(row(OverlayRow::toolbar)->geometry(), QRect(0, 646, 600, 54));
    EXPECT_EQ(row(OverlayRow::composer)->geometry(), QRect(0, 0, 600, 58));
    grab(QStringLiteral("low-screen"));
}

TEST_F(PanelTest, SizingRunsOncePerHeightChange)
{
    install(QStringLiteral("2000,100,600,112"));
    overlay->controller.show(false);
    QApplication::processEvents();
    // Watching starts once the panel is shown and settled, so the resizes of its first appearance
    // are not counted.
    EventCount resizes { QEvent::Resize };
    resizes.watch(&panel());

    struct Step {
        const char *change;
        std::function<void()> apply;
        int resizes;
    };
    // The steps build on each other and their order matters. Ending the request causes no resize
    // only because text arrived earlier and keeps the answer open; collapsing it afterwards is
    // what changes the height.
    const std::vector<Step> steps {
        { "a request starts", [&] { model->setBusy(true); }, 1 },
        { "text arrives", [&] { model->setAnswer(QStringLiteral("Hello")); }, 0 },
        { "more text arrives", [&] { model->setAnswer(QStringLiteral("Hello there")); }, 0 },
        { "details open", [&] { model->setOverlayDetails(QStringLiteral("sharing")); }, 1 },
        { "the scheme changes", [&] { model->setAppearance(QStringLiteral("light")); }, 0 },
        { "a message shows", [&] { model->setListeningMessage(QStringLiteral("Paused")); }, 1 },
        { "the message changes", [&] { model->setListeningMessage(QStringLiteral("Again")); }, 0 },
        { "the request ends with its text", [&] { model->setBusy(false); }, 0 },
        { "the answer collapses", [&] { model->setAnswerCollapsed(true); }, 1 },
        { "details close", [&] { model->setOverlayDetails(QString()); }, 1 },
    };
    for (const Step &step : steps) {
        resizes.count = 0;
        step.apply();
        QApplication::processEvents();
        EXPECT_EQ(resizes.count, step.resizes) << step.change;
        // Checked after steps without a resize too, so a height change that the panel missed would
        // show up here.
        EXPECT_EQ(panel().height(), int(model->overlayHeight())) << step.change;
    }
}

// `name` becomes part of both the test's name and the picture's file name, so it may hold only
// letters, digits and underscores.
struct GlassCase {
    const char *name;
    QString appearance;
    bool reduceTransparency;
};

// PanelTest is already a testing::Test, so only the parameter interface is added to it.
class Glass : public PanelTest, public testing::WithParamInterface<GlassCase> { };

// Pixels of each band, far from any corner.
TEST_P(Glass, BandsAreTintedByPixel)
{
    // Within this test `row` is the case and hides PanelTest::row().
    const GlassCase &row = GetParam();
    install(QStringLiteral("2000,100,600,112"), row.reduceTransparency);
    model->setAppearance(row.appearance);
    model->setBusy(true);
    model->setListeningMessage(QStringLiteral("Paused"));
    overlay->controller.show(false);
    const QImage image = grab(QStringLiteral("glass-") + QString::fromLatin1(row.name));
    // The probe points below are fixed, so they are meaningful only at this exact size.
    ASSERT_EQ(image.size(), QSize(600, 456));
    const bool light = row.appearance == QStringLiteral("light");

    // The toolbar row is 54 high and starts at 456 - 54 = 402. The point at y = 429 is its middle,
    // while y = 390 lies above it, in a strip that must carry the same toolbar tint.
    const std::pair<OverlayGlass::Band, QPoint> probes[] {
        { OverlayGlass::Band::composer, { 300, 29 } },
        { OverlayGlass::Band::answer, { 300, 218 } },
        { OverlayGlass::Band::toolbar, { 300, 390 } },
        { OverlayGlass::Band::toolbar, { 300, 429 } },
    };
    for (const auto &[band, point] : probes) {
        // The band's tint over its backing, which keeps text readable over
        // any desktop.
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the two fills blend with whatever is there, so
        // it must start out transparent.
        one.fill(Qt::transparent);
        QPainter blend(&one);
        blend.fillRect(0, 0, 1, 1, OverlayGlass::backing(band, light, true));
        blend.fillRect(0, 0, 1, 1, OverlayGlass::tint(band, light, row.reduceTransparency));
        blend.end();
        const QColor expected = one.pixelColor(0, 0);
        const QColor pixel = image.pixelColor(point);
        SCOPED_TRACE(toString(band).toStdString());
        // Colours get more room than alpha because dividing by alpha magnifies rounding: at an
        // alpha of 128, one stored step is about 2 in the result.
        EXPECT_NEAR(pixel.alpha(), expected.alpha(), 1);
        EXPECT_NEAR(pixel.red(), expected.red(), 2);
        EXPECT_NEAR(pixel.green(), expected.green(), 2);
        EXPECT_NEAR(pixel.blue(), expected.blue(), 2);
    }
    // Stock controls in the rows follow the scheme.
    EXPECT_EQ(view().palette().color(QPalette::WindowText),
              Theme::forScheme(light ? ColorScheme::light : ColorScheme::dark).text);
    // The panel's corners are rounded off.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    // The opposite corner, one pixel in from the last column 599 and the last row 455.
    EXPECT_EQ(image.pixelColor(598, 454).alpha(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, Glass,
    testing::Values(GlassCase { "dark", QStringLiteral("dark"), false },
                    GlassCase { "light", QStringLiteral("light"), false },
                    GlassCase { "dark_reduced_transparency", QStringLiteral("dark"), true },
                    GlassCase { "light_reduced_transparency", QStringLiteral("light"), true }),
    [](const testing::TestParamInfo<GlassCase> &info) { return std::string(info.param.name); });

TEST_F(PanelTest, FocusGoesToTheComposerAndEscapeGivesItUp)
{
    install();
    overlay->controller.show(true);
    QApplication::processEvents();
    // Key input and focus depend on the window being active, so the test stops here if activation
    // failed.
    ASSERT_EQ(QApplication::activeWindow(), &panel());
    QLineEdit *field = view().composer()->field();
    ASSERT_TRUE(field->hasFocus());

    QTest::keyClick(field, Qt::Key_Escape);
    QApplication::processEvents();

    EXPECT_FALSE(field->hasFocus());
    // Escape gives up the window's activation as well as the field's focus, yet leaves the panel
    // on screen.
    EXPECT_NE(QApplication::activeWindow(), &panel());
    EXPECT_TRUE(panel().isVisible());
}

// No window manager takes the move over on this platform: the panel follows
// the pointer by itself.
TEST_F(PanelTest, DraggingTheBackgroundMovesSavesAndReports)
{
    install();
    overlay->controller.show(false);
    QApplication::processEvents();
    interactions.clear();

    // Both points are in the row's own coordinates. From (300, 27) to (250, 67) is 50 left and 40
    // down, which takes the frame from (816, 24) to (766, 64).
    QTest::mousePress(row(OverlayRow::toolbar), Qt::LeftButton, {}, QPoint(300, 27));
    QTest::mouseMove(row(OverlayRow::toolbar), QPoint(250, 67));
    QTest::mouseRelease(row(OverlayRow::toolbar), Qt::LeftButton, {}, QPoint(250, 67));
    QApplication::processEvents();

    EXPECT_EQ(panel().frame(), QRect(766, 64, 600, 112));
    // Needed because the comparison below would also hold for an empty list, with 0 equal to 0.
    EXPECT_FALSE(interactions.isEmpty());
    EXPECT_EQ(interactions.count(QStringLiteral("move")), interactions.size());
    EXPECT_EQ(fixture.settings->value(QStringLiteral("overlay.v2.frame.L")).toString(),
              QStringLiteral("766,64,600,112"));
}

TEST_F(PanelTest, CaptureExclusionFollowsTheModelsRequest)
{
    install();
    EXPECT_EQ(panel().sharingType(), WindowSharingType::readOnly);

    // No events are processed between the toggle and the check, so the panel has to follow within
    // the call, even while hidden.
    model->toggleCaptureExclusion();
    EXPECT_EQ(panel().sharingType(), WindowSharingType::none);

    model->toggleCaptureExclusion();
    EXPECT_EQ(panel().sharingType(), WindowSharingType::readOnly);
}

TEST_F(PanelTest, KeyboardMoveCrossesOntoTheOtherScreen)
{
    // 840 + 600 = 1440, so the panel already touches the right edge of L and the next step right
    // has to cross over.
    install(QStringLiteral("840,300,600,112"));
    overlay->controller.show(false);
    interactions.clear();

    model->setTutorialVisible(false);
    model->handle(ShortcutAction::right, false);
    QApplication::processEvents();

    EXPECT_EQ(panel().frame(), QRect(1440, 300, 600, 112));
    // One key press gives exactly one report, whereas a drag may give several.
    EXPECT_EQ(interactions, QStringList { QStringLiteral("move") });
    // The frame is saved under the key of the screen it ended on, still in desktop coordinates.
    EXPECT_EQ(fixture.settings->value(QStringLiteral("overlay.v2.frame.R")).toString(),
              QStringLiteral("1440,300,600,112"));
}

// `alpha` is the expected opacity of the fill out of 255: 23 is about 9 percent and 41 about 16
// percent.
struct ControlCase {
    const char *name;
    bool hovered;
    bool pressed;
    int alpha;
};

class Control : public testing::TestWithParam<ControlCase> { };

TEST_P(Control, FillsItsWholeTargetByState)
{
    const ControlCase &row = GetParam();
    OverlayControlButton button;
    // Without this the window's opaque background would be in the picture and the fill's own alpha
    // could not be read.
    button.setAttribute(Qt::WA_TranslucentBackground);
    // Away from the pointer, which rests at the origin.
    button.setGeometry(QRect(QPoint(600, 400), button.sizeHint()));
    button.show();
    if (row.hovered) {
        // Hovering is simulated by an event sent straight to the button; (17, 17) is the middle of
        // its 34 by 34 pixels.
        QEnterEvent enter(QPointF(17, 17), QPointF(17, 17), QPointF(17, 17));
        QApplication::sendEvent(&button, &enter);
    }
    // The button stays held down while its picture is taken and is released only at the end.
    if (row.pressed)
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(17, 17));
    QApplication::processEvents();

    const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.save(artifact(QStringLiteral("control-") + QString::fromLatin1(row.name)));
    EXPECT_EQ(image.size(), QSize(34, 34));
    EXPECT_NEAR(image.pixelColor(17, 17).alpha(), row.alpha, 1);
    // A point near the left edge, to show that the fill reaches across the target and not just its
    // middle.
    EXPECT_NEAR(image.pixelColor(4, 17).alpha(), row.alpha, 1);
    // A fully transparent pixel has no colour to compare. At an alpha of 23 one stored step is 255
    // / 23, about 11, hence the tolerance of 12.
    if (row.alpha > 0) {
        // The text colour of the dark scheme, as exact as so faint a fill keeps it.
        const QColor fill = image.pixelColor(17, 17);
        EXPECT_NEAR(fill.red(), 0xF4, 12);
        EXPECT_NEAR(fill.green(), 0xF5, 12);
        EXPECT_NEAR(fill.blue(), 0xF7, 12);
    }
    if (row.pressed)
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(17, 17));
}

// Pressing wins over hovering: both together give 41, not the two fills on top of each other.
INSTANTIATE_TEST_SUITE_P(States, Control,
                         testing::Values(ControlCase { "idle", false, false, 0 },
                                         ControlCase { "hovered", true, false, 23 },
                                         ControlCase { "pressed", false, true, 41 },
                                         ControlCase { "pressed_while_hovered", true, true, 41 }),
                         [](const testing::TestParamInfo<ControlCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

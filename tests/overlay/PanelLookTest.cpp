/*
 * Renders the assistant panel offscreen and judges its pixels and geometry: focus rings, text
 * contrast, opacity without a compositor, level symbols, scroll bars and text fit. A case fills
 * the model, with showEverything() as the common start, and over() then blends the grabbed panel
 * onto a picture that stands for the desktop. Colours are read from that picture at positions
 * taken from the widgets, so widget and picture coordinates have to match. The pictures saved
 * through artifact() are for looking at; no check reads them back.
 */
#include "BuildPaths.h"
#include "ContrastRatio.h"
#include "FocusRingProbe.h"
#include "ModelFixture.h"

#include "kit/Theme.h"
#include "overlay/answer/AnswerArea.h"
#include "overlay/answer/ComposerRow.h"
#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayView.h"
#include "overlay/transcript/LevelBar.h"
#include "overlay/transcript/LevelSymbol.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>

#include <optional>
#include <set>

namespace {

QString artifact(const QString &name)
{
    // QImage::save() doesn't create missing directories, so the folder is made first. mkpath()
    // also succeeds when it already exists.
    QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
    return build_paths::artifact(QStringLiteral("overlay-look-%1.png").arg(name));
}

// A desktop as busy as a shared slide or a photo: stripes of white, black,
// mid-grey and pure colours, and a grey ramp across them.
QImage busyPicture(QSize size)
{
    // The image starts uninitialised. The stripes and the white fill to their right cover all of
    // it, so no undefined pixel reaches a contrast check.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    const QList<QColor> stripes {
        Qt::white, Qt::black,   QColor(128, 128, 128), Qt::red, Qt::green, Qt::blue, Qt::yellow,
        Qt::cyan,  Qt::magenta, QColor(200, 200, 200)
    };
    // At 600 wide each of the ten stripes gets 60. The division drops a remainder, which the white
    // fill takes up: 605 also gives 60 and leaves 5. Below ten pixels the minimum of 1 avoids
    // stripes without width.
    const int width = std::max(1, size.width() / int(stripes.size()));
    for (int i = 0; i < stripes.size(); ++i)
        painter.fillRect(i * width, 0, width, size.height(), stripes[i]);
    painter.fillRect(stripes.size() * width, 0, size.width(), size.height(), Qt::white);
    QLinearGradient ramp(0, 0, size.width(), 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    for (int y = 0; y < size.height(); y += 24)
        painter.fillRect(0, y, size.width(), 3, ramp);
    return picture;
}

// The real panel with its rows over a preview model, on the offscreen
// platform, at 600 wide unless a test narrows it.
class PanelLookTest : public testing::Test {
protected:
    PanelLookTest()
    {
        // Has to be stored before the overlay is installed, because OverlayController reads its
        // saved frame while it is constructed.
        fixture.settings->setValue(QStringLiteral("overlay.v2.frame.L"),
                                   QStringLiteral("200,100,600,112"));
        overlay.emplace(installAssistantOverlay(*model, *fixture.settings, false));
    }

    AssistantPanel &panel() const { return overlay->panel; }
    OverlayView &view() const { return overlay->panel.view(); }
    // Searches the view's descendants at any depth. The result is null both for an unknown name
    // and for a widget that isn't a Widget, so a wrong type looks like a missing control.
    template<typename Widget = QWidget> Widget *named(const char *name) const
    {
        return view().findChild<Widget *>(QString::fromLatin1(name));
    }

    // Every row shown: a session, an answer with a question, the details.
    void showEverything()
    {
        model->setMode(QStringLiteral("live"));
        model->setPhase(SessionPhase::listening);
        model->setAnswerQuestion(QStringLiteral("How would you scale the billing service?"));
        model->setAnswer(QStringLiteral("Split reads from writes, then shard by account."));
        model->setOverlayDetails(QStringLiteral("sharing"));
        // Shown after the model is filled, then resized so that the rows get their height.
        // processEvents() lets pending layout work finish, so callers can measure widgets right
        // away.
        overlay->controller.show(false);
        overlay->controller.resizeToContent();
        QApplication::processEvents();
    }

    // show(true) also puts the focus into the composer, where the Tab walk starts. The wait gives
    // false when the window doesn't become active in time, so callers have to check the result
    // before sending keys.
    bool activate()
    {
        overlay->controller.show(true);
        panel().activateWindow();
        return QTest::qWaitForWindowActive(&panel());
    }

    // The panel drawn over `desktop` as a compositor would blend it.
    QImage over(const QImage &desktop) const
    {
        QApplication::processEvents();
        QImage picture = desktop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&picture);
        // The painter's default mode is source-over, so translucent panel pixels mix with the
        // desktop and opaque ones replace it. Anything beyond the desktop's size is cut off, so
        // callers pass a picture as large as the panel.
        painter.drawImage(0, 0, panel().grab().toImage());
        painter.end();
        return picture;
    }

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    // Empty until the constructor has stored the frame. Declared after the model and the fixture,
    // so it is destroyed before them.
    std::optional<AssistantOverlay> overlay;
};

TEST_F(PanelLookTest, TabReachesEveryPanelControlOnceThePanelHasTheKeyboardAndEachShowsItsRing)
{
    showEverything();
    // Collected once and used for both schemes, so the buttons have to survive an appearance
    // change. The minimum of ten below keeps the test from passing on an almost empty set.
    std::set<QWidget *> clickable;
    for (QAbstractButton *button : view().findChildren<QAbstractButton *>())
        if (button->isVisible() && button->isEnabled())
            clickable.insert(button);
    ASSERT_GE(clickable.size(), 10u);

    // A click never takes the keyboard to a panel button.
    QTest::mouseClick(named<QAbstractButton>("overlay.exclusion"), Qt::LeftButton);
    EXPECT_FALSE(named("overlay.exclusion")->hasFocus());

    for (const bool light : { false, true }) {
        SCOPED_TRACE(light ? "light" : "dark");
        model->setAppearance(light ? QStringLiteral("light") : QStringLiteral("dark"));
        ASSERT_TRUE(activate());
        QWidget *start = QApplication::focusWidget();
        ASSERT_EQ(start, static_cast<QWidget *>(view().composer()->field()));
        std::set<QWidget *> reached;
        // Tab normally comes round to the start, which ends the walk. The limit of 120 ends it
        // even if the focus never returns.
        for (int press = 0; press < 120; ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            ASSERT_TRUE(now && panel().isAncestorOf(now));
            if (now == start)
                break;
            reached.insert(now);
        }
        for (QWidget *control : clickable) {
            EXPECT_TRUE(reached.contains(control)) << control->objectName().toStdString();
            // Stock buttons draw their focus through the style.
            if (!control->inherits("QPushButton")) {
                EXPECT_TRUE(showsFocusRing(control, Qt::black))
                    << control->objectName().toStdString();
            }
        }
        QImage ring;
        focusRingPixels(named("overlay.history"), Qt::black, &ring);
        ring.save(artifact(light ? QStringLiteral("focus-light") : QStringLiteral("focus-dark")));
    }
}

// What each band carries: text at 4.5:1 and symbols at 3:1 at the least.
struct Ink {
    const char *what;
    QColor colour;
    double least;
};

// The accent colour needs 3:1 on the toolbar and the status line, where it draws symbols, but
// 4.5:1 where it is text. The live transcript, the answer and the details share the last list, and
// a row added to OverlayRow would get it too.
std::vector<Ink> inksOf(OverlayRow row, const Theme &theme)
{
    if (row == OverlayRow::composer)
        return { { "typed text", theme.text, 4.5 },
                 { "placeholder", ComposerRow::placeholderColour(theme), 4.5 },
                 { "error line", theme.warning, 4.5 } };
    if (row == OverlayRow::toolbar || row == OverlayRow::status)
        return { { "secondary text and symbols", theme.secondary, 4.5 },
                 { "accent symbols", theme.accent, 3 } };
    return { { "text", theme.text, 4.5 },
             { "secondary text", theme.secondary, 4.5 },
             { "accent text", theme.accent, 4.5 },
             { "warning", theme.warning, 4.5 } };
}

TEST_F(PanelLookTest, EveryBandKeepsItsTextReadableOverABusyDesktopWithAndWithoutACompositor)
{
    showEverything();
    const QImage desktop = busyPicture(panel().size());
    desktop.save(artifact(QStringLiteral("busy-desktop")));
    for (const bool composited : { true, false }) {
        view().setComposited(composited);
        for (const bool light : { false, true }) {
            model->setAppearance(light ? QStringLiteral("light") : QStringLiteral("dark"));
            const QImage picture = over(desktop);
            const QString name = QStringLiteral("%1-%2").arg(
                composited ? QStringLiteral("glass") : QStringLiteral("opaque"),
                light ? QStringLiteral("light") : QStringLiteral("dark"));
            picture.save(artifact(name));
            // Read after the appearance was set, so the inks belong to the same scheme as the
            // picture.
            const Theme theme = Theme::of(&view());
            for (const OverlayRow row : allOverlayRows) {
                // The band's y() is used below as a row of the picture. That holds as long as the
                // bands are direct children of a view that sits at the panel's top left.
                const QWidget *band = view().row(row);
                ASSERT_TRUE(band->isVisible()) << overlayRowObjectName(row).toStdString();
                // The band's top edge: glass only, no glyph, clear of the corners.
                const int y = band->y() + 2;
                for (const Ink &ink : inksOf(row, theme)) {
                    // 21 is the highest contrast there is, black on white: 1.05 / 0.05. Starting
                    // there, the loop keeps the lowest value along the band, so a single bad
                    // stripe fails the ink even if the average is fine.
                    double worst = 21;
                    for (int x = 24; x < picture.width() - 24; ++x)
                        worst
                            = std::min(worst, contrastRatio(ink.colour, picture.pixelColor(x, y)));
                    EXPECT_GE(worst, ink.least)
                        << name.toStdString() << ' ' << overlayRowObjectName(row).toStdString()
                        << ' ' << ink.what;
                }
            }
        }
    }
}

TEST_F(PanelLookTest, WithoutACompositorNothingOfTheDesktopShowsThroughTheBands)
{
    showEverything();
    view().setComposited(false);
    // Despite its name this image is never filled; it supplies size and format. The two copies
    // share its data until fill() detaches them.
    const QImage black(panel().size(), QImage::Format_ARGB32_Premultiplied);
    QImage onBlack = black;
    onBlack.fill(Qt::black);
    QImage onWhite = black;
    onWhite.fill(Qt::white);
    // Opaque bands look the same over both extremes. A tint at 0.62 would let 38 % through, and
    // the two pictures would differ by about 0.38 * 255 = 97 levels.
    const QImage first = over(onBlack);
    const QImage second = over(onWhite);
    // Nothing of the desktop shows through the bands.
    for (int y = 2; y < panel().height() - 2; y += 7)
        EXPECT_EQ(first.pixel(panel().width() / 2, y), second.pixel(panel().width() / 2, y)) << y;
    first.save(artifact(QStringLiteral("opaque-on-black")));
}

TEST_F(PanelLookTest, EachLevelBarHasItsSourceSymbolBeforeIt)
{
    showEverything();
    for (const auto &[bar, symbol, name] :
         { std::tuple { "overlay.liveTranscript.microphone",
                        "overlay.liveTranscript.microphoneSymbol", "mic.fill" },
           std::tuple { "overlay.liveTranscript.system", "overlay.liveTranscript.systemSymbol",
                        "speaker.wave.2.fill" } }) {
        auto *meter = named<LevelBar>(bar);
        auto *glyph = named<LevelSymbol>(symbol);
        ASSERT_TRUE(meter && glyph) << bar;
        EXPECT_TRUE(glyph->isVisible());
        EXPECT_EQ(glyph->name(), QString::fromLatin1(name));
        // Just before its own bar, on the same line.
        const QRect glyphBox(glyph->mapTo(&view(), QPoint()), glyph->size());
        const QRect barBox(meter->mapTo(&view(), QPoint()), meter->size());
        // QRect::right() is the last column inside, so a difference of 8 leaves 7 free pixels: a
        // glyph ending at 23 may have its bar at 31 at the latest. An overlap would pass this
        // check as a negative difference, so the next one rules it out.
        EXPECT_LE(barBox.left() - glyphBox.right(), 8) << bar;
        EXPECT_GT(barBox.left(), glyphBox.right()) << bar;
        EXPECT_NEAR(glyphBox.center().y(), barBox.center().y(), 2) << bar;
        // The symbol is drawn, in ink that stands out.
        const QImage picture = over(busyPicture(panel().size()));
        // Each pixel is compared with the glass near the band's top in the same column, because
        // the desktop's colour changes from stripe to stripe. The comparison adds 0 or 1, so this
        // counts the pixels that reach 3:1.
        int inked = 0;
        for (int y = glyphBox.top(); y <= glyphBox.bottom(); ++y)
            for (int x = glyphBox.left(); x <= glyphBox.right(); ++x)
                inked += contrastRatio(
                             picture.pixelColor(x, y),
                             picture.pixelColor(x, 2 + view().row(OverlayRow::liveTranscript)->y()))
                    >= 3;
        EXPECT_GE(inked, 12) << bar;
    }
    over(busyPicture(panel().size())).save(artifact(QStringLiteral("level-symbols")));
}

TEST_F(PanelLookTest, TheAnswerScrollBarIsAThinBarWithoutArrowButtons)
{
    showEverything();
    QString longAnswer;
    for (int i = 0; i < 30; ++i)
        longAnswer += QStringLiteral("Paragraph %1 of a long answer.\n\n").arg(i);
    model->setAnswer(longAnswer);
    QApplication::processEvents();
    auto *scroll = named<QScrollArea>("overlay.answer.scroll");
    ASSERT_TRUE(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_LE(bar->width(), 8);
    // No arrow buttons: the bar's ends are as clear as its track.
    const QImage picture = over(busyPicture(panel().size()));
    picture.save(artifact(QStringLiteral("answer-scrolls")));
    const QPoint top = bar->mapTo(&panel(), QPoint(bar->width() / 2, 3));
    // Left of the bar: for a bar 8 wide, 12 from its middle and so 8 outside it. Equal colours
    // have a ratio of 1, so the limit of 1.5 allows for small differences but not for a drawn
    // arrow.
    const QPoint beside = top - QPoint(bar->width() + 4, 0);
    EXPECT_LT(contrastRatio(picture.pixelColor(top), picture.pixelColor(beside)), 1.5);
}

TEST_F(PanelLookTest, TheLiveTranscriptScrollsWithTheSameThinBar)
{
    showEverything();
    auto *list = named<QScrollArea>("overlay.liveTranscript.list");
    ASSERT_TRUE(list);
    // This bar may still be hidden, so the checks use its size hint instead of the width a layout
    // would have given it.
    QScrollBar *bar = list->verticalScrollBar();
    // It shows only once the lines overflow: then no wider than the answer's.
    EXPECT_LE(bar->sizeHint().width(), 8);
    EXPECT_EQ(bar->sizeHint().width(),
              named<QScrollArea>("overlay.answer.scroll")->verticalScrollBar()->sizeHint().width());
}

TEST_F(PanelLookTest, FrenchToolbarTextsFitTheNarrowestPanel)
{
    model->setLocale(QStringLiteral("fr"));
    showEverything();
    model->setAnswerCheckInProgress(true);
    panel().setFrame(QRect(200, 100, AssistantPanel::minimumFrame.width(), panel().height()));
    QApplication::processEvents();
    // Ties the literal 480 used below to minimumFrame, and stops the test if the layout has forced
    // the panel wider than asked.
    ASSERT_EQ(panel().width(), 480);
    const QWidget *toolbar = named("overlay.toolbar");
    EXPECT_LE(toolbar->minimumSizeHint().width(), 480);
    for (const char *name : { "overlay.answerNow", "overlay.history" }) {
        auto *button = named<QAbstractButton>(name);
        ASSERT_TRUE(button && button->isVisible()) << name;
        // The whole text inside the button, the button inside the panel.
        const QRect needed = button->fontMetrics().boundingRect(
            QRect(0, 0, button->width(), 1000), Qt::AlignCenter | Qt::TextWordWrap, button->text());
        // The text was wrapped at the button's width with 1000 pixels of height to spare. A word
        // too long to wrap makes needed wider than the button, and too many lines make it higher.
        EXPECT_LE(needed.width(), button->width()) << name;
        EXPECT_LE(needed.height(), button->height()) << name;
        // The mapped point is one past the button's last column, so 480 still means flush with the
        // panel's edge.
        EXPECT_LE(button->mapTo(&panel(), QPoint(button->width(), 0)).x(), 480) << name;
    }
    over(busyPicture(panel().size())).save(artifact(QStringLiteral("french-narrowest")));
}

} // namespace

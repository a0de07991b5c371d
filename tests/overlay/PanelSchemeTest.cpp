// Every text of the panel in the colours of the scheme it shows, whether the
// app started in that scheme or switched to it, and whichever widget came
// first: each text's colour is read from its widget and set against the
// band it is drawn on.

#include "BuildPaths.h"
#include "ContrastRatio.h"
#include "ModelFixture.h"

#include "kit/Theme.h"
#include "overlay/answer/CodePanel.h"
#include "overlay/panel/AssistantOverlay.h"
#include "overlay/panel/AssistantPanel.h"
#include "overlay/panel/OverlayController.h"
#include "overlay/panel/OverlayView.h"
#include "overlay/transcript/LevelBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSettings>

#include <array>
#include <optional>

namespace {

struct SchemeCase {
    const char *name;
    ColorScheme scheme;
    bool rightToLeft;
    // Started in the other scheme and switched to this one while running.
    bool switched;
};

ColorScheme other(ColorScheme scheme)
{
    return scheme == ColorScheme::light ? ColorScheme::dark : ColorScheme::light;
}

QString appearance(ColorScheme scheme)
{
    return scheme == ColorScheme::light ? QStringLiteral("light") : QStringLiteral("dark");
}

// A desktop of white, black and mid-grey stripes: the glass lets each through.
QImage stripedDesktop(QSize size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    const QList<QColor> stripes { Qt::white, Qt::black, QColor(128, 128, 128) };
    for (int x = 0; x < size.width(); x += 40)
        painter.fillRect(x, 0, 40, size.height(), stripes[(x / 40) % stripes.size()]);
    return picture;
}

class PanelSchemeTest : public testing::TestWithParam<SchemeCase> {
protected:
    PanelSchemeTest()
    {
        fixture.settings->setValue(QStringLiteral("overlay.v2.frame.L"),
                                   QStringLiteral("200,100,600,112"));
    }

    ~PanelSchemeTest() override { Theme::applyToApplication(ColorScheme::dark); }

    // As the shell does: the application's palette first, then the model.
    void useScheme(ColorScheme scheme)
    {
        Theme::applyToApplication(scheme);
        model->setAppearance(appearance(scheme));
        QApplication::processEvents();
    }

    void showPanel()
    {
        overlay.emplace(installAssistantOverlay(*model, *fixture.settings, false));
        model->setMode(QStringLiteral("live"));
        model->setPhase(SessionPhase::listening);
        model->setAnswerQuestion(QStringLiteral("How would you scale the billing service?"));
        model->setAnswer(QStringLiteral("Split reads from writes."));
        overlay->controller.show(false);
        overlay->controller.resizeToContent();
        QApplication::processEvents();
    }

    // In the case's language and scheme, switched to while it shows where
    // the case says so.
    void showPanelIn(const SchemeCase &scheme)
    {
        model->setLocale(scheme.rightToLeft ? QStringLiteral("ar") : QStringLiteral("en"));
        useScheme(scheme.switched ? other(scheme.scheme) : scheme.scheme);
        showPanel();
        if (scheme.switched)
            useScheme(scheme.scheme);
    }

    // A code block and a second paragraph: rows made only now.
    void growAnswer()
    {
        model->setAnswer(QStringLiteral("Split reads from writes.\n\n```\nshard(account_id)\n  "
                                        "replicate()\n```\n\nThen shard by account."));
        overlay->controller.resizeToContent();
        QApplication::processEvents();
    }

    // The panel as a compositor blends it over `desktop`.
    QImage picture(const QImage &desktop) const
    {
        QImage result = desktop.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&result);
        painter.drawImage(0, 0, panel().grab().toImage());
        return result;
    }

    AssistantPanel &panel() const { return overlay->panel; }
    OverlayView &view() const { return overlay->panel.view(); }

    ModelFixture fixture;
    std::unique_ptr<SpyAppModel> model = fixture.makeModel(true);
    std::optional<AssistantOverlay> overlay;
};

// The least contrast of `ink` against the pixels along `row` of `area`.
double worstAgainst(const QImage &picture, const QColor &ink, const QRect &area, int row)
{
    double worst = 21;
    for (int x = area.left(); x <= area.right(); ++x)
        worst = std::min(worst, contrastRatio(ink, picture.pixelColor(x, row)));
    return worst;
}

TEST_P(PanelSchemeTest, EveryTextCodeBlockAndLevelTrackStandsOutFromItsBand)
{
    const SchemeCase scheme = GetParam();
    showPanelIn(scheme);
    growAnswer();
    ASSERT_EQ(Theme::of(&view()).scheme, scheme.scheme);
    ASSERT_NE(view().findChild<CodePanel *>(), nullptr);

    for (const bool composited : { false, true }) {
        view().setComposited(composited);
        QApplication::processEvents();
        const QImage shown = picture(stripedDesktop(panel().size()));
        const QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(scheme.name),
                                                         composited ? QStringLiteral("glass")
                                                                    : QStringLiteral("opaque"));
        QDir().mkpath(build_paths::build(QStringLiteral("artifacts")));
        shown.save(build_paths::artifact(QStringLiteral("overlay-scheme-%1.png").arg(name)));

        // Texts: the colour their widget draws in, against the pixels along
        // the row just above its box, in the band or panel it lies on.
        int texts = 0;
        for (QWidget *widget : view().findChildren<QWidget *>()) {
            const bool label = qobject_cast<QLabel *>(widget) != nullptr;
            const bool field = qobject_cast<QLineEdit *>(widget) != nullptr;
            if (!widget->isVisible() || !(label || field)
                || (label && static_cast<QLabel *>(widget)->text().isEmpty()))
                continue;
            ++texts;
            const QColor ink = widget->palette().color(widget->foregroundRole());
            const QRect box(widget->mapTo(&panel(), QPoint()), widget->size());
            EXPECT_GE(worstAgainst(shown, ink, box, box.top() - 1), 4.5)
                << name.toStdString() << ' ' << widget->objectName().toStdString() << " ("
                << widget->metaObject()->className() << ") " << qPrintable(ink.name());
        }
        EXPECT_GE(texts, 6);

        // The level tracks, empty: the track against the band just above it.
        for (LevelBar *bar : view().findChildren<LevelBar *>()) {
            ASSERT_EQ(bar->level(), 0);
            const QRect box(bar->mapTo(&panel(), QPoint()), bar->size());
            const QColor track = shown.pixelColor(box.center());
            EXPECT_GE(worstAgainst(shown, track, box.adjusted(3, 0, -3, 0), box.top() - 3), 1.5)
                << name.toStdString() << ' ' << bar->objectName().toStdString() << ' '
                << qPrintable(track.name());
        }
    }
}

// The level bars paint the glass under them themselves, so that a new level
// repaints nothing over the translucent panel but them. In each scheme and
// direction, over each kind of glass, they show what the panel paints where
// they are when they are see-through; and on the screen they are painted
// anew when the glass changes under them, as when their level does.
TEST_P(PanelSchemeTest, LevelBarsShowTheGlassThePanelPaintsUnderThem)
{
    const SchemeCase scheme = GetParam();
    showPanelIn(scheme);
    const QList<LevelBar *> bars = view().findChildren<LevelBar *>();
    ASSERT_EQ(bars.size(), 2);
    QPaintDevice *screen = panel().backingStore()->paintDevice();
    ASSERT_EQ(screen->devType(), QInternal::Image);
    const auto within = [&](const QImage &picture) {
        QList<QImage> pictures;
        for (LevelBar *bar : bars)
            pictures.append(picture.copy(QRect(bar->mapTo(&panel(), QPoint()), bar->size())));
        return pictures;
    };
    const auto onScreen = [&] { return within(*static_cast<QImage *>(screen)); };
    const auto paintedAnew = [&] {
        for (LevelBar *bar : bars)
            bar->repaint();
        return onScreen();
    };
    struct Glass {
        const char *name;
        bool composited;
        bool reduceTransparency;
    };
    const std::array glasses { Glass { "opaque", false, false },
                               Glass { "see-through", true, false },
                               Glass { "reduced", true, true },
                               Glass { "opaque and reduced", false, true } };
    const auto showEach = [&] {
        QList<QList<QImage>> pictures;
        double level = 0;
        for (const Glass &glass : glasses) {
            view().setComposited(glass.composited);
            view().setReduceTransparency(glass.reduceTransparency);
            QApplication::processEvents();
            EXPECT_EQ(onScreen(), paintedAnew()) << glass.name << ": the glass changed";
            level += 0.2;
            model->setMeters({ { Track::microphone, level }, { Track::system, 1 - level } });
            QApplication::processEvents();
            EXPECT_EQ(onScreen(), paintedAnew()) << glass.name << ": the levels changed";
            pictures.append(within(panel().grab().toImage()));
        }
        return pictures;
    };

    const QList<QList<QImage>> own = showEach();
    ASSERT_NE(bars[0]->level(), 0);
    for (LevelBar *bar : bars)
        bar->setGround({});
    const QList<QList<QImage>> seeThrough = showEach();
    for (qsizetype i = 0; i < own.size(); ++i)
        for (qsizetype b = 0; b < bars.size(); ++b)
            EXPECT_EQ(own[i][b], seeThrough[i][b])
                << bars[b]->objectName().toStdString() << " over the " << glasses[i].name
                << " glass shows " << qPrintable(own[i][b].pixelColor(0, 0).name(QColor::HexArgb))
                << " where the panel paints "
                << qPrintable(seeThrough[i][b].pixelColor(0, 0).name(QColor::HexArgb));
}

INSTANTIATE_TEST_SUITE_P(
    SchemesDirectionsAndSwitches, PanelSchemeTest,
    testing::Values(SchemeCase { "dark-ltr-started", ColorScheme::dark, false, false },
                    SchemeCase { "dark-rtl-started", ColorScheme::dark, true, false },
                    SchemeCase { "dark-ltr-switched", ColorScheme::dark, false, true },
                    SchemeCase { "dark-rtl-switched", ColorScheme::dark, true, true },
                    SchemeCase { "light-ltr-started", ColorScheme::light, false, false },
                    SchemeCase { "light-rtl-started", ColorScheme::light, true, false },
                    SchemeCase { "light-ltr-switched", ColorScheme::light, false, true },
                    SchemeCase { "light-rtl-switched", ColorScheme::light, true, true }),
    [](const testing::TestParamInfo<SchemeCase> &info) {
        QString name = QString::fromLatin1(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

} // namespace

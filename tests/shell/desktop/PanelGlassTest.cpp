// The panel's glass on a desktop with a compositor, over a bright full-screen
// call: the call shows through the glass, and the composer's text stays
// readable over it.

#include "Compositor.h"
#include "ContrastRatio.h"
#include "DesktopFixture.h"
#include "FullScreenWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

namespace {

class PanelGlassTest : public DesktopFixture { };

// The brightest pixel of `area`: where a light text is drawn.
QColor brightest(const QImage &image, const QRect &area)
{
    QColor found = Qt::black;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor here = image.pixelColor(x, y);
            if (relativeLuminance(here) > relativeLuminance(found))
                found = here;
        }
    }
    return found;
}

} // namespace

TEST_F(PanelGlassTest, theCallShowsThroughTheGlassAndTheComposerStaysReadable)
{
    Compositor compositor;
    const auto composited = compositor.start(environment());
    ASSERT_TRUE(composited) << composited.error().toStdString();
    const QString panel = startWithPanel();
    ASSERT_FALSE(panel.isEmpty());
    FullScreenWindow call;
    const auto started = call.start(environment());
    ASSERT_TRUE(started) << started.error().toStdString();
    // The panel is raised over the call and blended anew.
    settle([] { return false; }, 1000);
    snapshot(QStringLiteral("glass-compositor-over-call"));

    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QPoint origin = position(panel);
    const QSize extent = size(panel);

    // The toolbar row, below the composer: a tint of the call's green in its
    // empty stretches says the glass is see-through.
    int greenest = -255;
    for (int x = origin.x() + 8; x < origin.x() + extent.width() - 8; ++x) {
        const QColor here = screen.pixelColor(x, origin.y() + 64);
        greenest = std::max(greenest, here.green() - here.red());
    }
    EXPECT_GT(greenest, 6) << "the glass shows nothing of the call behind it";

    // The placeholder at the composer's leading edge against the composer's
    // empty middle.
    const QRect placeholder(origin.x() + 14, origin.y() + 28, 200, 24);
    const QColor text = brightest(screen, placeholder);
    const QColor behind = screen.pixelColor(origin.x() + extent.width() / 2, origin.y() + 22);
    EXPECT_GE(contrastRatio(text, behind), 4.5)
        << "text " << text.name().toStdString() << " over " << behind.name().toStdString();
}

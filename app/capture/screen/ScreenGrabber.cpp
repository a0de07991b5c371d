/*
 * Takes a screenshot in two stages: work out which root pixels may show, then grab the area and
 * black out the rest. grabScreenshot() collects this process's windows on the main thread, and
 * planGrab() queries the X server on a worker to build a GrabPlan. Back on the main thread, the
 * plan's area selects the screen and the rectangle to read, and its keep region decides what
 * survives the painting. The scaling to the requested size comes last, because the plan is in
 * unscaled pixels.
 */
#include "ScreenGrabber.h"

#include "X11ClientWindow.h"
#include "X11VisibleRegion.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <cmath>

namespace {

// What to read from the screen and which of it to keep, in root pixels.
struct GrabPlan {
    // The rectangle that is read, which also sets the origin of the image.
    QRect area;
    // Pixels of the area that stay; the rest of the area is painted black.
    QRegion keep;
};

QRect pixelsOf(const QRect &points, double scale)
{
    // Each value is rounded to the nearest pixel by itself: at scale 1.5, a width of 101 points
    // gives 151.5 and so 152 pixels.
    return { int(std::lround(points.x() * scale)), int(std::lround(points.y() * scale)),
             int(std::lround(points.width() * scale)), int(std::lround(points.height() * scale)) };
}

const ShareableDisplay *displayOf(const ContentFilter &filter)
{
    if (const auto *display = std::get_if<ContentFilter::DisplayWithout>(&filter.content))
        return &display->display;
    if (const auto *application = std::get_if<ContentFilter::ApplicationOnly>(&filter.content))
        return &application->display;
    // A window filter carries no display, so screenFor() has to go by position.
    return nullptr;
}

// The window where it is now, less whatever covers it.
std::expected<GrabPlan, PlatformError> planWindow(quint32 window)
{
    const auto shown = visibleWindows({ window });
    if (!shown)
        return std::unexpected(shown.error());
    return GrabPlan { shown->bounds, shown->visible };
}

// The whole display, less the application's own windows taken off later.
GrabPlan planDisplay(const ShareableDisplay &display)
{
    const QRect area = pixelsOf(display.geometry, display.pointPixelScale);
    return { area, area };
}

// The display, keeping only what shows of the program's windows.
std::expected<GrabPlan, PlatformError>
planApplication(const ContentFilter::ApplicationOnly &content)
{
    const auto windows = readClientWindows();
    if (!windows)
        return std::unexpected(windows.error());
    std::vector<quint32> ids;
    for (const X11ClientWindow &window : *windows) {
        // A window with no known process never matches, since an empty optional is unequal to any
        // number.
        if (window.viewable && window.processID == content.application.processID)
            ids.push_back(window.id);
    }
    const auto shown = visibleWindows(ids);
    if (!shown)
        return std::unexpected(shown.error());
    const QRect area = pixelsOf(content.display.geometry, content.display.pointPixelScale);
    // Parts of the program's windows that lie on other displays are cut off, as the image covers
    // this display alone.
    return GrabPlan { area, shown->visible & area };
}

// Reads the X server only, so it may run on any thread.
std::expected<GrabPlan, PlatformError> planGrab(const ContentFilter &filter,
                                                const std::vector<quint32> &ownWindows)
{
    std::expected<GrabPlan, PlatformError> plan;
    if (const auto *window = std::get_if<ContentFilter::Window>(&filter.content))
        plan = planWindow(window->window.windowID);
    else if (const auto *application = std::get_if<ContentFilter::ApplicationOnly>(&filter.content))
        plan = planApplication(*application);
    else
        plan = planDisplay(std::get<ContentFilter::DisplayWithout>(filter.content).display);
    // An empty area is passed on as a plan, not an error; grabScreenshot() reports it as
    // emptyImage.
    if (!plan || plan->area.isEmpty())
        return plan;

    const auto own = visibleWindows(ownWindows);
    if (!own)
        return std::unexpected(own.error());
    // Done for all three kinds of filter, so this app's windows are blacked out even when they lie
    // within the chosen content.
    plan->keep -= own->visible;
    return plan;
}

// This process's windows on screen, read where Qt keeps them.
std::vector<quint32> ownWindowsOnScreen()
{
    std::vector<quint32> ids;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // winId() creates the native window if there is none yet; testing handle() first keeps
        // this a plain read.
        if (window->isVisible() && window->handle())
            ids.push_back(quint32(window->winId()));
    }
    return ids;
}

// Prefers the screen named by the filter's display, then the one holding the centre of the area,
// then the primary screen. The result is null if Qt has no screen at all.
QScreen *screenFor(const ContentFilter &filter, const QRect &area)
{
    const ShareableDisplay *display = displayOf(filter);
    const QString name = display ? display->screenName : QString();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (!name.isEmpty() && screen->name() == name)
            return screen;
    }
    for (QScreen *screen : QGuiApplication::screens()) {
        if (pixelsOf(screen->geometry(), screen->devicePixelRatio()).contains(area.center()))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

QCoro::Task<std::expected<QImage, CaptureFailure>> grabScreenshot(ContentFilter filter,
                                                                  QSize pixelSize)
{
    // Qt's window list belongs to the main thread, so it is read before the worker starts; the
    // lambda then carries its own copies of the list and the filter.
    const std::vector<quint32> own = ownWindowsOnScreen();
    // Named, not awaited as a temporary: g++ 12 destroys the temporaries of
    // a co_await expression twice.
    const QFuture<std::expected<GrabPlan, PlatformError>> planning
        = QtConcurrent::run([filter, own] { return planGrab(filter, own); });
    const auto plan = co_await planning;
    if (!plan)
        co_return std::unexpected(CaptureFailure(plan.error()));
    // With nothing to keep, the picture would be entirely black, so it counts as a failure.
    if (plan->area.isEmpty() || plan->keep.isEmpty())
        co_return std::unexpected(CaptureFailure(CaptureError::emptyImage));

    QScreen *screen = screenFor(filter, plan->area);
    if (!screen)
        co_return std::unexpected(CaptureFailure(CaptureError::emptyImage));
    const double scale = screen->devicePixelRatio();
    const QRect screenPixels = pixelsOf(screen->geometry(), scale);
    // Moves the area from root coordinates to coordinates relative to the screen, which
    // grabWindow() expects for window 0.
    const QRect fromScreen = plan->area.translated(-screenPixels.topLeft());
    const QPixmap grabbed
        = screen->grabWindow(0, int(fromScreen.x() / scale), int(fromScreen.y() / scale),
                             int(fromScreen.width() / scale), int(fromScreen.height() / scale));
    if (grabbed.isNull())
        co_return std::unexpected(CaptureFailure(CaptureError::emptyImage));

    QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    // With a ratio of 1 the painter's units are image pixels, the same as the plan's; a ratio of 2
    // would double the clip and the fill.
    image.setDevicePixelRatio(1);
    {
        // The inner scope ends the painter before the image is scaled or returned.
        QPainter painter(&image);
        // The clip is the complement of keep, shifted so that the area's corner is the image's
        // origin. The black fill therefore touches just what must not show.
        painter.setClipRegion(QRegion(image.rect()) - plan->keep.translated(-plan->area.topLeft()));
        painter.fillRect(image.rect(), Qt::black);
    }
    // The requested size may be capped, and the division into whole points can shift the grabbed
    // size slightly. Ignoring the aspect ratio gives exactly pixelSize.
    if (image.size() != pixelSize)
        image = image.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    co_return image;
}

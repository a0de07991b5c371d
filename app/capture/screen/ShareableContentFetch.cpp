/*
 * Joins two views of the screen into one ShareableContent: the X client windows, measured in
 * pixels, and Qt's screens, measured in points. The windows are read on a worker; after the
 * co_await, the screens are read and assemble() combines both. Along the way it converts window
 * sizes to points and gathers the owning programs, one record per process.
 */
#include "ShareableContentFetch.h"

#include "X11ClientWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

std::vector<ShareableDisplay> currentDisplays()
{
    std::vector<ShareableDisplay> displays;
    // Displays are numbered from 1 in Qt's screen order, so a number stands for a place in that
    // order.
    quint32 number = 0;
    for (QScreen *screen : QGuiApplication::screens())
        displays.push_back(
            { ++number, screen->name(), screen->geometry(), screen->devicePixelRatio() });
    return displays;
}

// The display that holds the window's centre decides, so a window across two displays gets one
// scale. A centre on no display takes the first display's scale, or 1.0 without displays, which
// leaves assemble() a usable divisor.
double scaleAt(const std::vector<ShareableDisplay> &displays, const QRect &pixels)
{
    for (const ShareableDisplay &display : displays) {
        const QRectF inPixels(QPointF(display.geometry.topLeft()) * display.pointPixelScale,
                              QSizeF(display.geometry.size()) * display.pointPixelScale);
        if (inPixels.contains(QPointF(pixels.center())))
            return display.pointPixelScale;
    }
    return displays.empty() ? 1.0 : displays.front().pointPixelScale;
}

ShareableContent assemble(const std::vector<X11ClientWindow> &clients,
                          std::vector<ShareableDisplay> displays)
{
    ShareableContent content;
    for (const X11ClientWindow &client : clients) {
        if (!client.viewable || client.desktop)
            continue;
        ShareableWindow window;
        window.windowID = client.id;
        window.title = client.title;
        window.geometry = client.geometry;
        window.pointPixelScale = scaleAt(displays, client.geometry);
        // geometry stays in pixels while frame is in points: 1920 pixels at scale 2 become 960.
        window.frame = QSizeF(client.geometry.size()) / window.pointPixelScale;
        // A window without a process id is still listed, but has no owner, and captureSources()
        // passes over it.
        if (client.processID) {
            // A program is known by its first window; later windows of the
            // same process share that record.
            auto known = std::ranges::find(content.applications, *client.processID,
                                           &ShareableApplication::processID);
            if (known == content.applications.end()) {
                content.applications.push_back(
                    { *client.processID,
                      client.className.isEmpty() ? client.instanceName : client.className,
                      client.instanceName, client.className });
                // push_back() may move the vector's storage, so the iterator has to be taken again
                // before it is used.
                known = std::prev(content.applications.end());
            }
            window.owningApplication = *known;
        }
        content.windows.push_back(std::move(window));
    }
    // Moved last, because scaleAt() needs the displays throughout the loop.
    content.displays = std::move(displays);
    return content;
}

} // namespace

QCoro::Task<std::expected<ShareableContent, PlatformError>> fetchShareableContent()
{
    // Named, not awaited as a temporary: g++ 12 destroys the temporaries of
    // a co_await expression twice.
    const QFuture<std::expected<std::vector<X11ClientWindow>, PlatformError>> reading
        = QtConcurrent::run(readClientWindows);
    const auto clients = co_await reading;
    if (!clients)
        co_return std::unexpected(clients.error());
    co_return assemble(*clients, currentDisplays());
}

/*
 * Decides where the panel's window goes and how large it is, and saves its frame per screen.
 * Frames pass through OverlayLayout, which fits them to the screens, and are then set on the
 * window. The window reports moves, finished resizes and screen changes back through callbacks, so
 * the controller remembers the position it set last and a flag while it adjusts, to tell its own
 * changes from the user's.
 */
#include "overlay/panel/OverlayController.h"

#include "overlay/panel/PanelGeometry.h"

#include "model/AppModel.h"

#include "OverlayLayout.h"

#include <QSettings>

namespace {

constexpr int defaultInset = 24;

} // namespace

OverlayController::OverlayController(std::unique_ptr<OverlayWindowPort> window, QSettings &settings,
                                     AppModel *model, bool preview)
    : m_window(std::move(window)), m_settings(settings), m_model(model), m_preview(preview)
{
    // The size comes first: reset() below works out the default position from the frame's width.
    m_window->setFrame({ 0, 0, int(OverlayLayout::width), int(OverlayLayout::compactHeight) });
    m_window->events = {
        .moved = [this] { windowDidMove(); },
        .liveResizeEnded = [this] { windowDidEndLiveResize(); },
        .screensChanged = [this] { clamp(); },
    };
    setCaptureExclusion(m_model && m_model->presentation().exclusionRequested());
    reset();
}

OverlayController::~OverlayController()
{
    // The callbacks hold this controller, and the window outlives this body as a member.
    m_window->events = {};
}

void OverlayController::show(bool focus)
{
    setCaptureExclusion(m_model && m_model->presentation().exclusionRequested());
    // Sized and fitted before it is ordered front, so it appears in its final frame.
    resizeToContent();
    clamp();
    m_window->orderFront();
    if (m_model) {
        AssistantPresentation presentation = m_model->presentation();
        presentation.show();
        m_model->setPresentation(presentation);
    }
    if (focus) {
        m_window->activate();
        m_window->focusComposer();
    }
    report(QStringLiteral("show"));
}

void OverlayController::move(double dx, double dy)
{
    const ScreenRect frame
        = OverlayLayout::moved(PanelGeometry::toLayout(m_window->frame()), dx, dy, layoutScreens());
    setOwnFrame(PanelGeometry::fromLayout(frame));
    persist();
    report(QStringLiteral("move"));
}

void OverlayController::setCaptureExclusion(bool excluded)
{
    m_window->setCaptureExclusion(excluded);
}

bool OverlayController::panelVisible() const
{
    return m_window->isVisible();
}

void OverlayController::orderFrontWithoutActivating()
{
    m_window->orderFront();
}

void OverlayController::orderOut()
{
    m_window->orderOut();
}

void OverlayController::reset()
{
    placeAtDefaultOrSaved(true);
}

void OverlayController::placeAtDefaultOrSaved(bool useSaved)
{
    const std::optional<OverlayScreen> main = m_window->mainScreen();
    if (!main)
        return;
    const QRect before = m_window->frame();
    const QString saved = useSaved ? m_settings.value(positionKey(*main)).toString() : QString();
    QRect frame = before;
    if (!saved.isEmpty()) {
        // Text that does not parse is an empty frame at the origin, which the
        // clamp below turns into the smallest panel on the nearest screen.
        frame = PanelGeometry::fromText(saved).value_or(QRect(0, 0, 0, 0));
    } else {
        // The top right corner of the free area: on a screen 1920 wide at the origin, a panel 600
        // wide goes to x = 1920 - 600 - 24 = 1296, y = 24.
        frame.moveTopLeft(
            { main->available.x() + main->available.width() - frame.width() - defaultInset,
              main->available.y() + defaultInset });
    }
    setOwnFrame(frame);
    clamp();
    // Compared after the clamp, so a saved frame that had to be pulled back on screen is saved
    // again as fitted. A change of size alone saves nothing.
    if (m_window->frame().topLeft() != before.topLeft()) {
        persist();
        report(QStringLiteral("move"));
    }
}

void OverlayController::resizeToContent()
{
    // Setting a frame can call back into here before it returns; the flag ends that loop.
    if (m_adjustingFrame)
        return;
    adjustFrame(OverlayLayout::resized(PanelGeometry::toLayout(m_window->frame()), contentHeight(),
                                       layoutScreens()));
}

void OverlayController::clamp()
{
    if (m_adjustingFrame)
        return;
    adjustFrame(OverlayLayout::fit(PanelGeometry::toLayout(m_window->frame()), layoutScreens()));
}

void OverlayController::resetDefault()
{
    if (!m_preview) {
        // With the entries of the connected screens gone, the placement below finds nothing saved
        // and takes the default corner.
        for (const OverlayScreen &screen : m_window->screens())
            m_settings.remove(positionKey(screen));
    }
    const QRect frame = m_window->frame();
    setOwnFrame({ frame.topLeft(), QSize(int(OverlayLayout::width), int(contentHeight())) });
    // A preview run keeps the saved frames, so it must not read them back.
    placeAtDefaultOrSaved(!m_preview);
}

QString OverlayController::positionKey(const OverlayScreen &screen)
{
    return QStringLiteral("overlay.v2.frame.")
        + (screen.name.isEmpty() ? QStringLiteral("default") : screen.name);
}

void OverlayController::windowDidMove()
{
    // A move to the position set last is the echo of the controller's own change. Any other is
    // taken as the user's and forgets that position, so dragging the panel back to it later still
    // counts as a move.
    if (m_adjustingFrame || m_window->frame().topLeft() == m_ownPosition)
        return;
    m_ownPosition.reset();
    persist();
    report(QStringLiteral("move"));
}

void OverlayController::windowDidEndLiveResize()
{
    // Fitted first, so the frame saved is the one that fits the screens.
    clamp();
    persist();
}

void OverlayController::persist()
{
    if (m_preview)
        return;
    // The entry belongs to the screen the panel is on now; off every screen, nothing is saved.
    if (const std::optional<OverlayScreen> screen = m_window->currentScreen())
        m_settings.setValue(positionKey(*screen), PanelGeometry::toText(m_window->frame()));
}

void OverlayController::report(const QString &interaction)
{
    if (onInteraction)
        onInteraction(interaction);
}

void OverlayController::adjustFrame(const ScreenRect &frame)
{
    m_adjustingFrame = true;
    setOwnFrame(PanelGeometry::fromLayout(frame));
    m_adjustingFrame = false;
}

void OverlayController::setOwnFrame(const QRect &frame)
{
    // Noted before the frame is set, as the window may report the move during that call.
    m_ownPosition = frame.topLeft();
    m_window->setFrame(frame);
}

QList<ScreenRect> OverlayController::layoutScreens() const
{
    QList<ScreenRect> screens;
    for (const OverlayScreen &screen : m_window->screens())
        screens.append(PanelGeometry::toLayout(screen.available));
    return screens;
}

double OverlayController::contentHeight() const
{
    return m_model ? m_model->overlayHeight() : OverlayLayout::compactHeight;
}

/*
 * Keeps the panel's window mask and the view's painting in step with the compositor state last
 * seen. Showing the panel checks at once and starts the poll, hiding it stops the poll, and a
 * resize recuts the mask from the stored state without asking the X server again.
 */
#include "overlay/panel/PanelCompositing.h"

#include "overlay/panel/OverlayView.h"
#include "overlay/panel/X11Compositor.h"

#include <QEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

PanelCompositing::PanelCompositing(QWidget &panel, OverlayView &view)
    : QObject(&panel), m_panel(panel), m_view(view)
{
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &PanelCompositing::check);
    panel.installEventFilter(this);
}

bool PanelCompositing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_panel) {
        switch (event->type()) {
        case QEvent::Show:
            check();
            m_poll.start();
            break;
        case QEvent::Hide:
            m_poll.stop();
            break;
        case QEvent::Resize:
            applyShape();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PanelCompositing::check()
{
    // Off X11 the platform blends see-through pixels itself.
    const bool composited = X11Compositor::running().value_or(true);
    // The stored state starts empty, which equals neither true nor false, so the first check
    // always reaches the view.
    if (m_composited == composited)
        return;
    m_composited = composited;
    m_view.setComposited(composited);
    applyShape();
}

void PanelCompositing::applyShape()
{
    if (m_composited.value_or(true)) {
        if (!m_panel.mask().isEmpty())
            m_panel.clearMask();
        return;
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(m_panel.rect()), OverlayView::cornerRadius,
                         OverlayView::cornerRadius);
    // The mask is a fixed region in pixels and does not grow with the window, hence the new one on
    // each resize.
    m_panel.setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

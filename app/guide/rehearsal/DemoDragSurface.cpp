#include "guide/rehearsal/DemoDragSurface.h"

#include <QMouseEvent>

#include <cmath>

DemoDragSurface::DemoDragSurface(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("guide.composer.drag"));
}

QSizeF DemoDragSurface::travel(const QMouseEvent *event) const
{
    // Measured on the screen: the surface moves with the replica it drags,
    // so its own coordinates would shift under the pointer.
    const QPointF moved = event->globalPosition() - m_origin;
    return { moved.x(), moved.y() };
}

void DemoDragSurface::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_origin = event->globalPosition();
}

void DemoDragSurface::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QSizeF now = travel(event);
    if (!m_dragging && std::hypot(now.width(), now.height()) < threshold)
        return;
    m_dragging = true;
    emit dragChanged(now);
}

void DemoDragSurface::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    const QSizeF now = travel(event);
    // A release far enough away is a drag even without a move in between.
    if (m_dragging || std::hypot(now.width(), now.height()) >= threshold)
        emit dragEnded(now);
    m_dragging = false;
}

void DemoDragSurface::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    const bool dragging = m_dragging;
    m_pressed = false;
    m_dragging = false;
    if (dragging)
        emit dragCancelled();
}

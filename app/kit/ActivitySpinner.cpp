#include "kit/ActivitySpinner.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

ActivitySpinner::ActivitySpinner(int side, bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_reduceMotion(reduceMotion)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Steps of a twelfth of a turn: a full turn in about a second at a
    // dozen paints, where a smooth arc would repaint at every frame.
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void ActivitySpinner::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    if (reduceMotion)
        m_timer->stop();
    else if (isVisible())
        m_timer->start();
}

void ActivitySpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_reduceMotion)
        m_timer->start();
}

void ActivitySpinner::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = std::min(2.0, 0.15 * width());
    painter.setPen(QPen(palette().color(foregroundRole()), stroke, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = stroke / 2 + 0.6;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Qt counts angles in sixteenths of a degree, anticlockwise.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
}

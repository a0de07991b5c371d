/*
 * Draws a three-quarter arc that turns 30 degrees every 80 ms, a full turn in 12 steps or 0.96 s.
 * The timer runs while the widget is shown and motion is not reduced.
 */
#include "guide/common/ActivitySpinner.h"

#include <QPainter>
#include <QTimer>

ActivitySpinner::ActivitySpinner(bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_timer(new QTimer(this)), m_reduceMotion(reduceMotion)
{
    setFixedSize(17, 17);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void ActivitySpinner::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    // A hidden spinner is left stopped; showEvent starts it later.
    if (reduceMotion)
        m_timer->stop();
    else if (isVisible())
        m_timer->start();
}

void ActivitySpinner::showEvent(QShowEvent *)
{
    if (!m_reduceMotion)
        m_timer->start();
}

void ActivitySpinner::hideEvent(QHideEvent *)
{
    m_timer->stop();
}

void ActivitySpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink(Qt::white);
    ink.setAlphaF(0.7);
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Angles are in sixteenths of a degree and grow counter-clockwise, so the minus turns the arc
    // clockwise.
    painter.drawArc(ring, -m_angle * 16, 270 * 16);
}

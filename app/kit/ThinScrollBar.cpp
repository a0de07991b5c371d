/*
 * Draws the thumb itself and leaves geometry and input to QScrollBar. paintEvent records the thumb
 * it drew, and sliderChange compares against that record to choose what to repaint.
 */
#include "ThinScrollBar.h"

#include "Theme.h"

#include <QPainter>
#include <QStyleOptionSlider>

ThinScrollBar::ThinScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    // The track is left unpainted, so Qt must not assume that paintEvent fills the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize ThinScrollBar::sizeHint() const
{
    return { thickness, QScrollBar::sizeHint().height() };
}

QRect ThinScrollBar::thumbRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void ThinScrollBar::paintEvent(QPaintEvent *)
{
    const QRect thumb = thumbRect();
    // Recorded even when empty, so the next change compares with what is really on screen.
    m_drawnThumb = thumb;
    if (thumb.isEmpty())
        return;
    QColor ink = Theme::of(this).text;
    ink.setAlphaF(m_hovered || isSliderDown() ? activeOpacity : restOpacity);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    // A thumb 8 wide becomes a bar 4 wide with corner radius 2.
    const QRectF bar = QRectF(thumb).adjusted(2, 1, -2, -1);
    painter.drawRoundedRect(bar, bar.width() / 2, bar.width() / 2);
}

void ThinScrollBar::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QScrollBar::enterEvent(event);
}

void ThinScrollBar::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QScrollBar::leaveEvent(event);
}

void ThinScrollBar::sliderChange(SliderChange change)
{
    // The base class would repaint the whole bar for a range or value change.
    if (change != SliderRangeChange && change != SliderValueChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    const QRect thumb = thumbRect();
    if (thumb != m_drawnThumb)
        update(QRegion(thumb).united(m_drawnThumb));
}

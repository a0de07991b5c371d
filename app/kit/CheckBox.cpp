/*
 * Lets the stock check box paint first, then draws a stronger edge over its indicator, at the
 * place the style reports, unless the box is disabled or has keyboard focus.
 */
#include "CheckBox.h"

#include "Theme.h"

#include <QPainter>
#include <QStyleOptionButton>

CheckBox::CheckBox(QWidget *parent) : QCheckBox(parent) { }

void CheckBox::paintEvent(QPaintEvent *event)
{
    QCheckBox::paintEvent(event);
    QStyleOptionButton option;
    initStyleOption(&option);
    // A box that cannot be used stays faint, as its text does.
    if (!isEnabled()
        || (option.state.testFlag(QStyle::State_HasFocus)
            && option.state.testFlag(QStyle::State_KeyboardFocusChange)))
        return;
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    QPainter painter(this);
    painter.setPen(Theme::of(this).controlEdge());
    painter.setBrush(Qt::NoBrush);
    // A 1 px pen reaches one pixel past the rectangle's size, so a 14 px indicator needs a 13 px
    // rectangle.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
}

/*
 * Stacks children in a vertical layout and paints the rounded background behind them. The theme is
 * read at each paint, so no colour is stored here.
 */
#include "Card.h"

#include "Theme.h"

#include <QPainter>
#include <QVBoxLayout>

Card::Card(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(spacing);
    m_layout->setContentsMargins(padding, padding, padding, padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void Card::addWidget(QWidget *child)
{
    // The size policy is read once, when the child is added; changing it later does not change the
    // alignment chosen here.
    const bool expands = child->sizePolicy().expandingDirections() & Qt::Horizontal;
    m_layout->addWidget(child, 0, expands ? Qt::Alignment() : Qt::AlignLeading);
}

void Card::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the whole 1 px outline inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor outline = theme.border;
    outline.setAlphaF(0.6);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(theme.surface);
    painter.drawRoundedRect(box, radius, radius);
}

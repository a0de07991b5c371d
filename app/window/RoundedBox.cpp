/*
 * Paints an antialiased rounded background in a theme colour and leaves the content to a vertical
 * layout that callers fill through its accessor. The theme is looked up on each paint, so no
 * colour is stored here.
 */
#include "RoundedBox.h"

#include "kit/Theme.h"

#include <QPainter>
#include <QVBoxLayout>

RoundedBox::RoundedBox(Fill fill, int padding, int spacing, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
    m_layout->setSpacing(spacing);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void RoundedBox::paintEvent(QPaintEvent *)
{
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill == Fill::raised ? theme.raised : theme.background);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

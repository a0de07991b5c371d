/*
 * Fills its exposed region from the card's picture, asked for at each paint and read from the
 * patch's own position in the card.
 */
#include "guide/common/OpaquePatch.h"

#include "guide/common/PictureCopy.h"

#include "kit/DecorativeAccessibility.h"

#include <QPaintEvent>

OpaquePatch::OpaquePatch(std::function<const QImage &()> picture, QWidget *card)
    : QWidget(card), m_picture(std::move(picture))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

void OpaquePatch::paintEvent(QPaintEvent *event)
{
    copyPicture(*this, event->region(), m_picture(), pos());
}

#include "guide/common/DropShadow.h"

#include "guide/common/PictureCopy.h"
#include "guide/common/StretchedCorners.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

DropShadow::DropShadow(Look look, QWidget *parent) : QWidget(parent), m_look(look)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

int DropShadow::margin() const
{
    return static_cast<int>(std::ceil(m_look.radius));
}

int DropShadow::cornerReach() const
{
    // Each outline of the ramp bends no further in than the corner or the
    // softening, whichever is larger; one pixel more takes its smoothed edge.
    return static_cast<int>(std::ceil(std::max(m_look.corner, m_look.radius))) + 1;
}

void DropShadow::follow(const QRect &card)
{
    setGeometry(card.adjusted(-margin(), -margin(), margin(), margin())
                    .translated(0, static_cast<int>(std::lround(m_look.offsetY))));
    if (card.size() != m_card) {
        m_card = card.size();
        const int side = 2 * cornerReach() + 1;
        if (m_card.width() >= side && m_card.height() >= side) {
            if (m_corners.isNull())
                m_corners = drawShadow(QSize(side, side));
            m_picture = stretchedCorners(m_corners, margin() + cornerReach(),
                                         m_card + QSize(2 * margin(), 2 * margin()));
        } else {
            m_picture = drawShadow(m_card);
        }
    }
    setVisible(!card.isEmpty());
}

void DropShadow::paintEvent(QPaintEvent *event)
{
    copyPicture(*this, event->region(), m_picture);
}

QImage DropShadow::drawShadow(QSize card)
{
    ++m_drawCount;
    const int margin = this->margin();
    QImage picture(card + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    if (card.isEmpty() || m_look.radius <= 0)
        return picture;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Nested outlines from a radius outside the edge to a radius inside it,
    // each a little darker where it overlaps the last: an even ramp that
    // reaches the full opacity inside the card and half of it on its edge.
    const int layers = std::max(2, static_cast<int>(2 * m_look.radius));
    const double each = 1 - std::pow(1 - m_look.opacity, 1.0 / layers);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(each)));
    const QRectF edge(margin, margin, card.width(), card.height());
    for (int i = 0; i < layers; ++i) {
        const double grow = m_look.radius * (1 - 2.0 * (i + 0.5) / layers);
        const QRectF outline = edge.adjusted(-grow, -grow, grow, grow);
        if (outline.width() <= 0 || outline.height() <= 0)
            break;
        const double corner = std::max(0.0, m_look.corner + grow);
        painter.drawRoundedRect(outline, corner, corner);
    }
    return picture;
}

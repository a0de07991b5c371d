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
    const int offsetY = static_cast<int>(std::lround(m_look.offsetY));
    setGeometry(card.adjusted(-margin(), -margin(), margin(), margin()).translated(0, offsetY));
    if (m_look.opaqueCard) {
        const QRect under(QPoint(margin(), margin() - offsetY), card.size());
        const int corner = static_cast<int>(std::ceil(m_look.corner)) + 2;
        m_hidden = QRegion(under.adjusted(1, corner, -1, -corner))
            + QRegion(under.adjusted(corner, 1, -corner, -1));
    }
    if (card.size() != m_card) {
        m_card = card.size();
        const QSize shadow = m_card + QSize(2 * margin(), 2 * margin());
        if (stretched()) {
            const int side = 2 * cornerReach() + 1;
            if (m_corners.isNull())
                m_corners = drawShadow(QSize(side, side));
            const QSize had = m_stretched.size();
            if (had.width() < shadow.width() || had.height() < shadow.height()) {
                // A card that grows step by step, as a panel opening, would
                // have it stretched again at each step: once it has been, it
                // is stretched half as far again as asked where it grows.
                QSize roomy = shadow.expandedTo(had);
                if (!had.isEmpty() && had.width() < shadow.width())
                    roomy.setWidth(shadow.width() * 3 / 2);
                if (!had.isEmpty() && had.height() < shadow.height())
                    roomy.setHeight(shadow.height() * 3 / 2);
                m_stretched = stretchedCorners(m_corners, margin() + cornerReach(), roomy);
            }
        } else {
            m_small = drawShadow(m_card);
        }
    }
    setVisible(!card.isEmpty());
}

bool DropShadow::stretched() const
{
    const int side = 2 * cornerReach() + 1;
    return m_card.width() >= side && m_card.height() >= side;
}

void DropShadow::paintEvent(QPaintEvent *event)
{
    const QRegion exposed = event->region() - m_hidden;
    if (!stretched()) {
        copyPicture(*this, exposed, m_small);
        return;
    }
    // Each quarter of the shadow is the same quarter of the larger picture,
    // the right and bottom ones from its far side.
    const QSize extra = m_stretched.size() - size();
    const int middleX = width() / 2;
    const int middleY = height() / 2;
    for (const QRect &quarter :
         { QRect(0, 0, middleX, middleY), QRect(middleX, 0, width() - middleX, middleY),
           QRect(0, middleY, middleX, height() - middleY),
           QRect(middleX, middleY, width() - middleX, height() - middleY) }) {
        const QRegion part = exposed & quarter;
        if (part.isEmpty())
            continue;
        copyPicture(
            *this, part, m_stretched,
            QPoint(quarter.x() > 0 ? extra.width() : 0, quarter.y() > 0 ? extra.height() : 0));
    }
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

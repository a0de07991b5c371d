/*
 * Shows progress as a row of small capsules in which one is wider than the rest. setCurrent stores
 * the index and repaints, and capsule derives a box from that index on demand, so painting and
 * callers asking for a position share one calculation.
 */
#include "guide/instructions/ProgressCapsules.h"

#include "kit/HexColor.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int wide = 14;
constexpr int narrow = 4;
constexpr int gap = 4;
constexpr int tall = 4;

} // namespace

ProgressCapsules::ProgressCapsules(int count, QWidget *parent) : QWidget(parent), m_count(count)
{
    setObjectName(QStringLiteral("guide.progress"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCurrent(0);
}

void ProgressCapsules::setCurrent(int index)
{
    m_current = index;
    setAccessibleName(QStringLiteral("%1 / %2").arg(index + 1).arg(m_count));
    update();
}

QSize ProgressCapsules::sizeHint() const
{
    // The total stays the same whichever capsule is wide: ten take 14 + 9 * 8 = 86.
    return { wide + (m_count - 1) * (narrow + gap), tall };
}

QRect ProgressCapsules::capsule(int index) const
{
    // With capsule 1 current, capsule 2 starts at 8 + 18 = 26. Mirroring subtracts from the hinted
    // width, so a wide first capsule in a row of ten lands at 72.
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += (i == m_current ? wide : narrow) + gap;
    const int width = index == m_current ? wide : narrow;
    const int top = (height() - tall) / 2;
    const QRect box(x, top, width, tall);
    // The row reads the way the interface does.
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(sizeHint().width() - box.right() - 1, top, width, tall);
    return box;
}

void ProgressCapsules::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor rest(Qt::white);
    rest.setAlphaF(0.16);
    for (int i = 0; i < m_count; ++i) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(capsule(i)), tall / 2.0, tall / 2.0);
        painter.fillPath(shape, i == m_current ? colorFromHex(0x8EBBF5) : rest);
    }
}

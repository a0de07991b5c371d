/*
 * Holds one PNG with its decoded image and paints it scaled, with rounded corners. Layout and
 * painting take their size from the same calculation, so the reserved height matches what is
 * drawn. New bytes trigger both a layout pass and a repaint.
 */
#include "ScreenshotView.h"

#include <QPainter>
#include <QPainterPath>

ScreenshotView::ScreenshotView(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool ScreenshotView::showPng(const QByteArray &png)
{
    // The same bytes are not decoded again, and the earlier outcome is returned, so an unreadable
    // PNG keeps giving false.
    if (png == m_png)
        return !m_image.isNull();
    m_png = png;
    m_image = QImage::fromData(png, "PNG");
    updateGeometry();
    update();
    return !m_image.isNull();
}

QSize ScreenshotView::drawnSize(int width) const
{
    // The tighter limit wins: a 1600x800 image is 400x200 at width 400, but at width 800 the
    // height limit makes it 560x280. Smaller images are enlarged by the same rule.
    if (m_image.isNull() || width <= 0)
        return {};
    return m_image.size().scaled(width, maximumHeight, Qt::KeepAspectRatio);
}

int ScreenshotView::heightForWidth(int width) const
{
    return drawnSize(width).height();
}

QSize ScreenshotView::sizeHint() const
{
    return { 400, heightForWidth(400) };
}

void ScreenshotView::paintEvent(QPaintEvent *)
{
    const QSize size = drawnSize(width());
    if (size.isEmpty())
        return;
    // Drawn from the leading edge, like the card's other children.
    const int left = layoutDirection() == Qt::RightToLeft ? width() - size.width() : 0;
    const QRectF target(left, 0, size.width(), size.height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(target, radius, radius);
    painter.setClipPath(clip);
    painter.drawImage(target, m_image);
}

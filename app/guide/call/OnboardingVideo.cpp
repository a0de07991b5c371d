/*
 * Shows a still picture and, over it, a looping clip, one decoded frame per timer tick. Showing
 * the widget loads the still and, unless motion is reduced, starts the player; hiding it,
 * destroying it or a failed decode stops the player. `m_frame` decides what is painted: while it
 * is null the still is drawn under a rounded clip, otherwise the frame is copied as it is, its
 * corners already blended with the backdrop. The opaque attribute has to change along with
 * `m_frame`, since only a frame covers every pixel.
 */
#include "guide/call/OnboardingVideo.h"

#include "guide/call/ClipDecoder.h"
#include "guide/call/GuideMedia.h"
#include "guide/common/PictureCopy.h"
#include "kit/DecorativeAccessibility.h"

#include <QDir>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

OnboardingVideo::OnboardingVideo(QString folder, QString key, bool reduceMotion,
                                 double cornerRadius, QColor backdrop, QWidget *parent)
    : QWidget(parent), m_folder(std::move(folder)), m_key(std::move(key)),
      m_reduceMotion(reduceMotion), m_cornerRadius(cornerRadius), m_backdrop(backdrop)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
    connect(&m_frameTimer, &QTimer::timeout, this, &OnboardingVideo::showNextFrame);
}

// Defined here because deleting the decoder through its unique_ptr needs the complete ClipDecoder
// type, which the header only declares.
OnboardingVideo::~OnboardingVideo()
{
    stopPlayer();
}

// The larger of the two ratios makes the image cover both sides. A 1600x900 image for a 400x400
// target gives max(0.25, 0.444), so 900x900 of the image is shown, starting at (350, 0). An empty
// size gives an empty rectangle and avoids a division by zero.
QRectF OnboardingVideo::fillSource(QSizeF image, QSizeF target)
{
    if (image.isEmpty() || target.isEmpty())
        return {};
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return { QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2),
             shown };
}

void OnboardingVideo::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Read afresh each time the tile comes into view; a file that is not an
    // image leaves a null image, that is no still.
    m_still = QImage(QDir(m_folder).filePath(GuideMedia::stillFileName(m_key)));
    if (!m_reduceMotion)
        startPlayer();
}

void OnboardingVideo::hideEvent(QHideEvent *event)
{
    stopPlayer();
    QWidget::hideEvent(event);
}

void OnboardingVideo::startPlayer()
{
    if (m_decoder)
        return;
    m_decoder = ClipDecoder::open(QDir(m_folder).filePath(GuideMedia::videoFileName(m_key)));
    if (!m_decoder)
        return;
    // At 1/30 s a frame the timer runs every 33 ms. The lower bound of 1 matters because a zero
    // interval would fire on every pass of the event loop.
    m_framesShown = 0;
    // The still stands until the first frame is due.
    m_frameTimer.start(std::max(1, qRound(m_decoder->frameInterval() * 1000)));
}

// May be called repeatedly: without a decoder only the timer is stopped. Dropping the frame brings
// the still back, and the opaque attribute must go with it, as the still leaves the corners
// unpainted.
void OnboardingVideo::stopPlayer()
{
    m_frameTimer.stop();
    if (!m_decoder)
        return;
    m_decoder.reset();
    m_frame = QImage();
    m_coverage = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    update();
}

void OnboardingVideo::showNextFrame()
{
    // Device pixels: 100x60 at a ratio of 1.5 makes 150x90. While the widget is empty the tick is
    // skipped, but the timer keeps running.
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF()).toSize();
    if (pixels.isEmpty())
        return;
    if (m_frame.size() != pixels) {
        m_frame = QImage(pixels, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(devicePixelRatioF());
        m_coverage = QImage();
    }
    // Converted straight to the shown size, so that painting it is a plain
    // copy: no smoothing pass over the frame, nor the threads Qt spreads one
    // over.
    if (!m_decoder->next(m_frame)) {
        // A clip that breaks off leaves the still, and nothing more to wake
        // for.
        stopPlayer();
        return;
    }
    // Once for each decoded frame: blending the same pixels again would pull the edge further
    // towards the backdrop.
    roundCorners();
    ++m_framesShown;
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    update();
}

void OnboardingVideo::roundCorners()
{
    const int width = m_frame.width();
    const int height = m_frame.height();
    // The mask is redrawn only when the frame's size changes: 255 inside the rounding, 0 outside,
    // values between along the smoothed edge.
    if (m_coverage.size() != m_frame.size()) {
        m_coverage = QImage(m_frame.size(), QImage::Format_Alpha8);
        m_coverage.fill(0);
        QPainter painter(&m_coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        const double radius = m_cornerRadius * devicePixelRatioF();
        QPainterPath inside;
        inside.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
        painter.fillPath(inside, Qt::black);
    }
    // Only the corners' squares hold pixels outside the rounding.
    const int reach = std::min({ qCeil(m_cornerRadius * devicePixelRatioF()) + 1, width, height });
    const QRgb backdrop = m_backdrop.rgb();
    for (int y = 0; y < height; ++y) {
        // With a radius of 10 at ratio 2, `reach` is 21, so in 200 rows the loop goes from row 20
        // to row 179. The second condition stops a jump backwards, which in a small frame would
        // never end.
        if (y == reach && height - reach > reach)
            y = height - reach;
        auto *line = reinterpret_cast<QRgb *>(m_frame.scanLine(y));
        const uchar *inside = m_coverage.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (x == reach && width - reach > reach)
                x = width - reach;
            const int share = inside[x];
            if (share == 255)
                continue;
            // Adding 127 rounds to the nearest value: frame 200 over backdrop 50 at a share of 51
            // gives 20527 / 255 = 80.
            const auto mix = [&](int frame, int back) {
                return (frame * share + back * (255 - share) + 127) / 255;
            };
            line[x]
                = qRgb(mix(qRed(line[x]), qRed(backdrop)), mix(qGreen(line[x]), qGreen(backdrop)),
                       mix(qBlue(line[x]), qBlue(backdrop)));
        }
    }
}

void OnboardingVideo::paintEvent(QPaintEvent *event)
{
    if (!m_frame.isNull()) {
        // What lies over the clip cuts its repaint into several rectangles.
        copyPicture(*this, event->region(), m_frame);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.setClipPath(clip);
    if (!m_still.isNull())
        painter.drawImage(QRectF(rect()), m_still,
                          fillSource(QSizeF(m_still.size()), QSizeF(size())));
}

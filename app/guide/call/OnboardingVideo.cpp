#include "guide/call/OnboardingVideo.h"

#include "guide/call/ClipDecoder.h"
#include "guide/call/GuideMedia.h"
#include "kit/DecorativeAccessibility.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

OnboardingVideo::OnboardingVideo(QString folder, QString key, bool reduceMotion,
                                 double cornerRadius, QWidget *parent)
    : QWidget(parent), m_folder(std::move(folder)), m_key(std::move(key)),
      m_reduceMotion(reduceMotion), m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
    connect(&m_frameTimer, &QTimer::timeout, this, &OnboardingVideo::showNextFrame);
}

OnboardingVideo::~OnboardingVideo()
{
    stopPlayer();
}

QRectF OnboardingVideo::fillSource(QSizeF image, QSizeF target)
{
    if (image.isEmpty() || target.isEmpty())
        return {};
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return { QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2),
             shown };
}

QSize OnboardingVideo::coverSize(QSize image, QSize target)
{
    if (image.isEmpty() || target.isEmpty())
        return {};
    const double scale = std::max(double(target.width()) / image.width(),
                                  double(target.height()) / image.height());
    return { std::max(target.width(), qCeil(image.width() * scale)),
             std::max(target.height(), qCeil(image.height() * scale)) };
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
    m_framesShown = 0;
    // The still stands until the first frame is due.
    m_frameTimer.start(std::max(1, qRound(m_decoder->frameInterval() * 1000)));
}

void OnboardingVideo::stopPlayer()
{
    m_frameTimer.stop();
    if (!m_decoder)
        return;
    m_decoder.reset();
    m_frame = QImage();
    update();
}

void OnboardingVideo::showNextFrame()
{
    // Scaled while converted, so that painting it is a plain copy: no
    // smoothing pass over the frame, nor the threads Qt spreads one over.
    m_frame = m_decoder->next(
        coverSize(m_decoder->frameSize(), (QSizeF(size()) * devicePixelRatioF()).toSize()));
    // A clip that breaks off leaves the still, and nothing more to wake for.
    if (m_frame.isNull()) {
        stopPlayer();
        return;
    }
    ++m_framesShown;
    update();
}

void OnboardingVideo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.setClipPath(clip);
    // A frame covers the whole widget, so the still beneath it is not drawn.
    const QImage &layer = m_frame.isNull() ? m_still : m_frame;
    if (!layer.isNull())
        painter.drawImage(QRectF(rect()), layer, fillSource(QSizeF(layer.size()), QSizeF(size())));
}

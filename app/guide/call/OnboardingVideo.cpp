#include "guide/call/OnboardingVideo.h"

#include "guide/call/GuideMedia.h"
#include "kit/DecorativeAccessibility.h"

#include <QDir>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

OnboardingVideo::OnboardingVideo(QString folder, QString key, bool reduceMotion,
                                 double cornerRadius, QWidget *parent)
    : QWidget(parent), m_folder(std::move(folder)), m_key(std::move(key)),
      m_reduceMotion(reduceMotion), m_cornerRadius(cornerRadius), m_sink(new QVideoSink(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &OnboardingVideo::frameArrived);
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
    const QString video = QDir(m_folder).filePath(GuideMedia::videoFileName(m_key));
    if (m_player || !QFileInfo(video).isFile())
        return;
    // No audio output is attached, so the clip plays muted.
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setVideoSink(m_sink);
    m_player->setLoops(QMediaPlayer::Infinite);
    m_player->setSource(QUrl::fromLocalFile(video));
    m_player->play();
}

void OnboardingVideo::stopPlayer()
{
    if (!m_player)
        return;
    m_player->stop();
    m_player->setVideoSink(nullptr);
    m_player.reset();
    m_frame = QImage();
    update();
}

void OnboardingVideo::frameArrived(const QVideoFrame &frame)
{
    // A frame that arrives after the player went belongs to no clip on show.
    if (!m_player)
        return;
    m_frame = frame.isValid() ? frame.toImage() : QImage();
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
    for (const QImage *layer : { &m_still, &m_frame }) {
        if (!layer->isNull())
            painter.drawImage(QRectF(rect()), *layer,
                              fillSource(QSizeF(layer->size()), QSizeF(size())));
    }
}

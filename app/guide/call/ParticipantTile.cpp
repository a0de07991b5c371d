/*
 * Stacks one participant's picture and name tag over a faint rounded background. The tile owns
 * both as child widgets and places them on each resize: the media fills the tile, the tag keeps
 * its own size in a bottom corner. The tag keeps its drawing in an image, because the clip beneath
 * it makes it repaint with each frame.
 */
#include "guide/call/ParticipantTile.h"

#include "guide/call/CallScene.h"
#include "guide/call/OnboardingVideo.h"
#include "guide/common/PictureCopy.h"
#include "kit/DecorativeAccessibility.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Used both for the media and for the background beneath it, so that their corners coincide.
constexpr double cornerRadius = 10;
constexpr int tagInset = 7;
constexpr int tagPadding = 6;

QFont tagFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(9);
    font.setWeight(QFont::Medium);
    return font;
}

// The name on black at 0.5 in a 4-px rounded rectangle.
class NameTag : public QWidget {
public:
    NameTag(QString name, QWidget *parent) : QWidget(parent), m_name(std::move(name))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
        setFont(tagFont(font()));
    }

    // The padding counts on both sides: a name 40 px wide makes a tag 52 px wide. The tile's
    // layout relies on this size.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.horizontalAdvance(m_name) + 2 * tagPadding,
                 metrics.height() + 2 * tagPadding };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Drawn once for each size and scale: it stands over the looping
        // clip, and each of its frames repaints it.
        if (!pictureFits(m_picture, *this)) {
            // The image is in device pixels and carries the ratio, so the drawing below can use
            // the widget's own coordinates.
            m_picture = QImage(picturePixels(*this), QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(devicePixelRatioF());
            m_picture.fill(Qt::transparent);
            QPainter painter(&m_picture);
            painter.setFont(font());
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath back;
            back.addRoundedRect(QRectF(rect()), 4, 4);
            painter.fillPath(back, QColor(0, 0, 0, 128));
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, m_name);
        }
        QPainter(this).drawImage(QPointF(), m_picture);
    }

    // A new font can leave the tag's size as it was, and the picture does not record which font it
    // was drawn with, so it is dropped here and drawn again at the next paint.
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            m_picture = QImage();
    }

private:
    QString m_name;
    QImage m_picture;
};

} // namespace

// Members are initialised in the order the header declares them, so the tag takes its copy of
// `name` before `m_name` moves it away. Declaring `m_name` first would leave the tag blank.
ParticipantTile::ParticipantTile(const QString &mediaFolder, const QString &key, QString name,
                                 bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_media(new OnboardingVideo(mediaFolder, key, reduceMotion, cornerRadius,
                                                   CallScene::windowColor(), this)),
      m_tag(new NameTag(name, this)), m_name(std::move(name))
{
    setObjectName(QStringLiteral("guide.call.") + key);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
}

// In a 200x120 tile, a 52x24 tag lands at (7, 89), or at (141, 89) when the layout runs right to
// left. The position is worked out only on a resize.
void ParticipantTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_media->setGeometry(rect());
    const QSize tag = m_tag->sizeHint();
    const int x
        = layoutDirection() == Qt::RightToLeft ? width() - tagInset - tag.width() : tagInset;
    m_tag->setGeometry(x, height() - tagInset - tag.height(), tag.width(), tag.height());
    m_tag->raise();
}

void ParticipantTile::paintEvent(QPaintEvent *)
{
    // Beneath the media: what shows where neither still nor video is.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    // White at an alpha of 10 out of 255, about 4 percent.
    painter.fillPath(back, QColor(255, 255, 255, 10));
}

/*
 * Paints the example call's window into a cached pixmap and stands two participant tiles over it
 * as child widgets. New texts, another video height, a resize or a change of font, direction or
 * style mark the picture stale through redraw(); the next paintEvent() then builds it in
 * drawPicture() and otherwise only copies the exposed region. placeTiles() and drawPicture() take
 * their positions from the same bar heights and the same rounded video height, which is what keeps
 * tiles and painted bars in line, so change them together.
 */
#include "guide/call/CallScene.h"

#include "guide/common/PictureCopy.h"

#include "guide/call/ParticipantTile.h"
#include "kit/HexColor.h"
#include "kit/SystemSymbol.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

constexpr int barInset = 12;
constexpr int dotSide = 8;
constexpr int titleSpacing = 5;
constexpr int bottomSpacing = 18;
constexpr int statusDot = 4;
constexpr int symbolGap = 4;
constexpr std::array<std::uint32_t, 3> windowDots { 0xFF6058, 0xFFBD2E, 0x28C840 };

// Keeps the widget's family but fixes the size at 9 pixels. The title is measured and painted in
// Normal, the bottom bar in Medium; measuring with another weight than the painted one would put
// the bar heights out of step.
QFont barFont(const QFont &base, QFont::Weight weight)
{
    QFont font = base;
    font.setPixelSize(9);
    font.setWeight(weight);
    return font;
}

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

} // namespace

// The tiles are children of the scene, which owns them and paints beneath them. Both need the
// folder, so it is passed on twice and not moved.
CallScene::CallScene(QString mediaFolder, bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_candidate(new ParticipantTile(mediaFolder, QStringLiteral("candidate"),
                                                       QStringLiteral("Lina"), reduceMotion, this)),
      m_interviewer(new ParticipantTile(mediaFolder, QStringLiteral("interviewer"),
                                        QStringLiteral("Alex"), reduceMotion, this))
{
    setObjectName(QStringLiteral("guide.call"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CallScene::sync(const Translate &t)
{
    const QString label = t(QStringLiteral("Example video call with Lina and Alex"),
                            QStringLiteral("مكالمة فيديو توضيحية مع Lina وAlex"));
    // Setting the name notifies screen readers, so an unchanged one is left alone. This comes
    // before the early return below because the label is not among the texts compared there.
    if (accessibleName() != label)
        setAccessibleName(label);
    const QString title = t(QStringLiteral("A conversation with possibilities"),
                            QStringLiteral("حوار مليء بالفرص"));
    const QString microphone = t(QStringLiteral("Mic"), QStringLiteral("الميكروفون"));
    const QString camera = t(QStringLiteral("Video"), QStringLiteral("الفيديو"));
    const QString status = t(QStringLiteral("Demo call"), QStringLiteral("مكالمة توضيحية"));
    // Synced again at each change of the screen around it: drawn again only
    // for a new language.
    if (title == m_title && microphone == m_microphone && camera == m_camera && status == m_status)
        return;
    m_title = title;
    m_microphone = microphone;
    m_camera = camera;
    m_status = status;
    redraw();
}

void CallScene::setVideoHeight(double videoHeight)
{
    // redraw() only schedules a paint, so the picture is drawn after the new height has been
    // stored on the next line. The tiles are placed even if the height is the same.
    if (videoHeight != m_videoHeight)
        redraw();
    m_videoHeight = videoHeight;
    placeTiles();
}

int CallScene::titleBarHeight() const
{
    // The taller of dots and text decides: with a text height of 11 the bar is 2 * 12 + 11 = 35
    // high, and below 8 the dots would take over.
    return 2 * barInset + std::max(dotSide, QFontMetrics(barFont(font(), QFont::Normal)).height());
}

int CallScene::bottomBarHeight() const
{
    return 2 * barInset + QFontMetrics(barFont(font(), QFont::Medium)).height();
}

int CallScene::heightFor(double videoHeight) const
{
    // With both bars 35 high, tiles of 200 give 35 + 200 + 10 + 35 = 280.
    return titleBarHeight() + static_cast<int>(std::lround(videoHeight)) + inset
        + bottomBarHeight();
}

void CallScene::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTiles();
    redraw();
}

void CallScene::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    // These changes alter what is painted, the text or its mirroring, without necessarily changing
    // the widget's size.
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::StyleChange:
        redraw();
        break;
    default:
        break;
    }
}

void CallScene::redraw()
{
    // Several calls before the next paint cost one drawing, since update() merges its requests.
    m_pictureStale = true;
    update();
}

void CallScene::placeTiles()
{
    // The two side insets and the gap take 30; the tiles share the rest.
    const int tileWidth = static_cast<int>((width() - 3 * inset) / 2.0);
    const int tileHeight = static_cast<int>(std::lround(m_videoHeight));
    const int top = titleBarHeight();
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // An odd pixel goes into the gap: at width 401 the tiles are 185 wide and start at 10 and 206,
    // which leaves 11 between them.
    const int leading = mirrored ? width() - inset - tileWidth : inset;
    const int trailing = mirrored ? inset : width() - inset - tileWidth;
    m_candidate->setGeometry(leading, top, tileWidth, tileHeight);
    m_interviewer->setGeometry(trailing, top, tileWidth, tileHeight);
}

QColor CallScene::windowColor()
{
    return colorFromHex(0x181B20);
}

void CallScene::paintEvent(QPaintEvent *event)
{
    // The events handled above do not cover a change of the device pixel ratio, so the picture's
    // fit is checked at each paint as well as the flag.
    if (m_pictureStale || !pictureFits(m_picture, *this))
        drawPicture();
    copyPicture(*this, event->region(), m_picture);
}

void CallScene::drawPicture()
{
    ++m_drawCount;
    m_pictureStale = false;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = picturePixels(*this);
    // A pixmap of the right pixel size is used again, so the fill below must clear the old
    // picture. It also leaves the corners outside the rounded shape see-through.
    if (m_picture.size() != pixels)
        m_picture = QPixmap(pixels);
    // Set before the painter opens, so that everything below can be given in the widget's logical
    // coordinates.
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    // Set up as a painter on the widget itself would be.
    QPainter painter(&m_picture);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setLayoutDirection(layoutDirection());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, windowColor());
    painter.setPen(QPen(white(0.07), 1));
    painter.drawPath(shape);

    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // Rectangles are worked out from the leading edge and turned over here.
    const auto place = [&](QRectF box) {
        // In a scene 400 wide, a box from 12 to 20 moves to 380 to 388: still 12 from the edge,
        // but from the right one.
        if (mirrored)
            box.moveLeft(width() - box.right());
        return box;
    };
    const auto textFlags = Qt::AlignVCenter | (mirrored ? Qt::AlignRight : Qt::AlignLeft);

    const double titleBar = titleBarHeight();
    double x = barInset;
    painter.setPen(Qt::NoPen);
    for (const std::uint32_t hex : windowDots) {
        QColor dot = colorFromHex(hex);
        dot.setAlphaF(0.9f);
        painter.setBrush(dot);
        painter.drawEllipse(place(QRectF(x, (titleBar - dotSide) / 2, dotSide, dotSide)));
        x += dotSide + titleSpacing;
    }
    // The title stands in the middle of what the dots leave.
    painter.setFont(barFont(font(), QFont::Normal));
    painter.setPen(white(0.4));
    // After three dots x is 12 + 3 * 13 = 51, so a scene 400 wide leaves the title 337, from 51 to
    // 388.
    const QRectF titleSpace(x, barInset, width() - barInset - x, titleBar - 2 * barInset);
    painter.drawText(place(titleSpace), Qt::AlignCenter, m_title);

    const QFont bottomFont = barFont(font(), QFont::Medium);
    const QFontMetrics metrics(bottomFont);
    painter.setFont(bottomFont);
    const QColor muted = white(0.45);
    // Rounded as in placeTiles() and heightFor(), so the bar begins 10 below the tiles even for a
    // fractional video height.
    const double barTop = titleBar + std::lround(m_videoHeight) + inset;
    const double line = metrics.height();
    const double y = barTop + barInset;
    x = barInset;
    for (const auto &[symbol, text] : { std::pair { QStringLiteral("mic.slash"), m_microphone },
                                        std::pair { QStringLiteral("video.slash"), m_camera } }) {
        // The symbol is a square as high as the text line: with a line of 11 the first spans 12 to
        // 23 and its text starts at 27.
        SystemSymbol::paint(painter, symbol, place(QRectF(x, y, line, line)), muted);
        x += line + symbolGap;
        const double advance = metrics.horizontalAdvance(text);
        painter.setPen(muted);
        painter.drawText(place(QRectF(x, y, advance, line)), textFlags, text);
        x += advance + bottomSpacing;
    }
    const double statusWidth = metrics.horizontalAdvance(m_status);
    // Placed from the trailing edge backwards: in a scene 400 wide, a status 50 wide starts at 338
    // and its dot at 338 - 18 - 4 = 316.
    const double statusX = width() - barInset - statusWidth;
    // Uses the `muted` pen and the bottom font left set by the loop above.
    painter.drawText(place(QRectF(statusX, y, statusWidth, line)), textFlags, m_status);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorFromHex(0x76B997));
    painter.drawEllipse(place(QRectF(statusX - bottomSpacing - statusDot,
                                     y + (line - statusDot) / 2, statusDot, statusDot)));
}

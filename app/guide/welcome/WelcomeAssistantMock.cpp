/*
 * Draws the sample assistant panel in two cached stages. Parts such as keys, texts and toolbar
 * ends are rendered by drawParts and reused; drawPicture lays them together for the current
 * progress into one image, which paintEvent and the two patches share. Progress changes make only
 * the image stale, while changes of text, font or direction make the parts stale too, and the
 * drawing itself waits until picture() is asked for. Horizontal positions are worked out left to
 * right, and placed() mirrors the boxes for a right-to-left layout.
 */
#include "guide/welcome/WelcomeAssistantMock.h"

#include "guide/common/OpaquePatch.h"
#include "guide/common/PictureCopy.h"
#include "guide/common/StretchedCorners.h"

#include "guide/welcome/TesraWelcomeMark.h"
#include "kit/HexColor.h"
#include "kit/SystemSymbol.h"
#include "kit/ToolbarGlyph.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <functional>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QFont sized(const QFont &base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font = base;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// A rounded square with a symbol in the middle.
void paintKey(QPainter &painter, const QRectF &box, double corner, double fill,
              const QString &symbol, double symbolSide)
{
    QPainterPath key;
    key.addRoundedRect(box, corner, corner);
    painter.fillPath(key, white(fill));
    const QRectF glyph(box.center() - QPointF(symbolSide / 2, symbolSide / 2),
                       QSizeF(symbolSide, symbolSide));
    SystemSymbol::paint(painter, symbol, glyph, Qt::white, painter.layoutDirection());
}

// The stored progress may run past 1 while a spring swings. Fades, colours and positions take this
// clamped value instead, so 1.0015 counts as 1.
double opacityFor(double progress)
{
    return std::clamp(progress, 0.0, 1.0);
}

QColor blended(const QColor &from, const QColor &to, double progress)
{
    // The clamp also keeps the channels within the range fromRgbF accepts. The result is opaque,
    // whatever alpha the two colours have: red 0x13 to 0x30 at 0.5 comes out halfway, at 33.5 of
    // 255.
    const double p = opacityFor(progress);
    return QColor::fromRgbF(static_cast<float>(from.redF() + p * (to.redF() - from.redF())),
                            static_cast<float>(from.greenF() + p * (to.greenF() - from.greenF())),
                            static_cast<float>(from.blueF() + p * (to.blueF() - from.blueF())));
}

// The expanded toolbar names a chord the app holds by default: Ctrl+Alt+A
// asks about the selected context, as the example answer above it shows.
QStringList keyCapsOf(bool expanded)
{
    return expanded ? QStringList { QStringLiteral("Ctrl+Alt"), QStringLiteral("A") }
                    : QStringList { QStringLiteral("↓") };
}

// A cap is 25 square, and wider where its label ("Ctrl+Alt") needs the room.
double capWidth(const QFont &capFont, const QString &cap)
{
    // The 14 is the padding of both sides together: a label 9 wide would need 23 and gets 25, one
    // 50 wide gets 64.
    return std::max(25.0, QFontMetricsF(capFont).horizontalAdvance(cap) + 14);
}

} // namespace

WelcomeAssistantMock::WelcomeAssistantMock(QWidget *parent)
    : QWidget(parent), m_mark(new TesraWelcomeMark(this))
{
    setObjectName(QStringLiteral("guide.welcome.mock"));
    setCursor(Qt::PointingHandCursor);
    m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Each patch asks for the picture when it needs it, so it gets the same image as paintEvent
    // and can set off the drawing if it is stale. The patches are children of the mock, so the
    // captured this outlives them.
    for (OpaquePatch *&patch : m_patches)
        patch = new OpaquePatch([this]() -> const QImage & { return picture(); }, this);
    // The mark stands over the toolbar's patch.
    m_mark->raise();
}

QStringList WelcomeAssistantMock::keyCaps() const
{
    return keyCapsOf(m_expanded);
}

void WelcomeAssistantMock::setProgress(double progress)
{
    // A repeated value costs no drawing. The comparison is exact, so even the smallest step counts
    // as a change.
    if (progress == m_progress)
        return;
    m_progress = progress;
    placePatches();
    redraw();
}

void WelcomeAssistantMock::sync(bool expanded, const Translate &t)
{
    // Set before anything below is worked out, since the key caps and the way the answer moves
    // depend on it.
    m_expanded = expanded;
    const auto texts = [this] {
        return std::make_tuple(m_question, m_viewedScreen, m_assist, m_answer, m_history, m_ask);
    };
    // make_tuple copies the strings, so this keeps the old texts while the members are overwritten
    // below.
    const auto before = texts();
    m_question = t(QStringLiteral("Ask anything about your screen"),
                   QStringLiteral("اسأل عن أي شيء على شاشتك"));
    m_viewedScreen = t(QStringLiteral("Viewed screen"), QStringLiteral("سياق الشاشة"));
    m_assist = t(QStringLiteral("Assist"), QStringLiteral("مساعدة"));
    m_answer = t(QStringLiteral("Tesrano is your real-time AI assistant. It brings your screen and "
                                "conversation into context, listens when you choose, and helps you "
                                "find the right words — so you can stay focused without breaking "
                                "your flow."),
                 QStringLiteral("يجمع Tesrano سياق شاشتك وحوارك ليساعدك في العثور على الكلمات "
                                "المناسبة، بينما تحافظ على تركيزك."));
    m_history = t(QStringLiteral("History"), QStringLiteral("السجل"));
    m_ask = t(QStringLiteral("Ask"), QStringLiteral("اسأل"));
    const QString hint = t(QStringLiteral("Click to expand or collapse the example"),
                           QStringLiteral("اضغط لتوسيع المثال أو طيه"));
    if (accessibleDescription() != hint)
        setAccessibleDescription(hint);
    // Built after the texts are renewed, so the name carries the new language. It is assigned only
    // when it differs, so a repeated sync changes nothing for a screen reader.
    const QString name = m_question + QLatin1Char(' ') + toolbarLabel();
    if (accessibleName() != name)
        setAccessibleName(name);
    // The handler never reads its event, so null is allowed here, and it must stay that way. The
    // call puts the mark and the patches in place without waiting for a real resize.
    resizeEvent(nullptr);
    // A change of state alone draws the picture again from the same parts.
    if (texts() != before)
        restyle();
    else
        redraw();
}

void WelcomeAssistantMock::mouseReleaseEvent(QMouseEvent *event)
{
    // The widget under the press also receives the release when the pointer has left it, so the
    // rect test lets the user cancel by dragging off the mock.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void WelcomeAssistantMock::resizeEvent(QResizeEvent *)
{
    // The mark leads the toolbar, 17 in, 22 x 22.
    const double top = height() - toolbar + (toolbar - 22) / 2;
    // The mark is a child widget and not part of the picture, so it is mirrored by hand: in a mock
    // 400 wide it stands at 17, or at 361 from right to left. It hangs from the bottom edge and
    // has to move whenever the height changes.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - 17 - 22 : 17;
    m_mark->setGeometry(static_cast<int>(x), static_cast<int>(top), 22, 22);
    placePatches();
    redraw();
}

void WelcomeAssistantMock::placePatches()
{
    // The test is exact and takes the raw progress: 0.999 or 1.0015 is still moving, and the
    // patches stay hidden until the caller sets precisely 0 or 1.
    const bool atRest = m_progress == 0 || m_progress == 1;
    // The outline's pixels and those of the rounding let what lies beneath
    // show through: the filled shape stands 0.6 in from the edge.
    const int corner = static_cast<int>(std::ceil(radius + 1.2)) + 1;
    // The two rectangles form a cross: this one spans the width without the corner rows, the next
    // spans the height without the corner columns. Together they leave out the one-pixel rim and
    // the four corner squares. In a mock too small for that a rectangle comes out empty, and its
    // patch is hidden.
    const QRect across = rect().adjusted(1, corner, -1, -corner);
    const QRect down = rect().adjusted(corner, 1, -corner, -1);
    const auto place = [&](OpaquePatch *patch, const QRect &part) {
        patch->setGeometry(part);
        patch->setVisible(atRest && !part.isEmpty());
    };
    place(m_patches[0], across);
    place(m_patches[1], down);
}

void WelcomeAssistantMock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    // Each of these changes text measures, glyph shapes or the mirroring, which are baked into the
    // rendered parts.
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::StyleChange:
        restyle();
        break;
    default:
        break;
    }
}

void WelcomeAssistantMock::redraw()
{
    // Only marks the image. Several changes before the next repaint therefore cost one drawing,
    // done by whoever first calls picture().
    m_pictureStale = true;
    update();
}

void WelcomeAssistantMock::restyle()
{
    // The parts flag is read only inside drawPicture, so the picture must be made stale as well or
    // the old parts would stay on show.
    m_partsStale = true;
    redraw();
}

void WelcomeAssistantMock::paintEvent(QPaintEvent *event)
{
    copyPicture(*this, event->region(), picture());
}

const QImage &WelcomeAssistantMock::picture()
{
    // The second test catches a new size or screen scale that arrived without a call to redraw().
    if (m_pictureStale || !pictureFits(m_picture, *this))
        drawPicture();
    return m_picture;
}

void WelcomeAssistantMock::drawPicture()
{
    ++m_drawCount;
    m_pictureStale = false;
    const qreal ratio = devicePixelRatioF();
    // The parts depend on the width and the scale but not on the height, so they survive the steps
    // of an expansion, which change only the height.
    if (m_partsStale || m_partsWidth != width() || m_partsRatio != ratio)
        drawParts();
    const QSize pixels = picturePixels(*this);
    if (m_picture.size() != pixels) {
        // The mock changes its height at each step of its spring: its picture
        // is cut from a canvas kept for the expanded mock rather than made
        // anew each time.
        const int tallest
            = static_cast<int>(std::ceil((questionBar + answerSection + toolbar + 1) * ratio));
        // A canvas that is wide enough but taller than needed is kept, and the picture uses just
        // its first rows. A new width always needs a new canvas, because the row length changes
        // with it.
        if (m_canvas.width() != pixels.width() || m_canvas.height() < pixels.height()) {
            // The picture points into the canvas's memory, so it is let go before that memory is
            // replaced.
            m_picture = QImage();
            m_canvas = QImage(pixels.width(), std::max(pixels.height(), tallest),
                              QImage::Format_ARGB32_Premultiplied);
        }
        // This constructor neither copies nor owns the pixels: m_canvas has to stay alive and
        // unreplaced for as long as m_picture is in use.
        m_picture = QImage(m_canvas.bits(), pixels.width(), pixels.height(),
                           m_canvas.bytesPerLine(), m_canvas.format());
    }
    m_picture.setDevicePixelRatio(ratio);
    // The canvas still holds the previous step, and the area outside the rounding has to end up
    // clear.
    m_picture.fill(Qt::transparent);
    // Qt's raster engine hands a fill or stroke of more than 96 spans to its
    // thread pool and wakes each of its threads for it, however it is
    // clipped; a clip to the rounding splits every row of every fill into
    // three spans or more. So the sections are painted unclipped, then the
    // corners are cut and the outline laid over, both stretched from
    // pictures of the smallest mock that keeps its corners apart.
    const int reach = cornerReach();
    // The stretched pictures need at least one row and one column between the corners. A smaller
    // mock is painted through a clip path instead.
    const bool stretched = pixels.width() > 2 * reach && pixels.height() > 2 * reach;
    {
        // The inner block ends this painter before the corner steps further down work on the same
        // image.
        QPainter painter(&m_picture);
        setUp(painter);
        if (!stretched)
            painter.setClipPath(shape(QRectF(rect())));
        paintSections(painter);
        if (!stretched) {
            // The outline is centred on the clip's edge, so with the clip still set its outer half
            // would be cut away.
            painter.setClipping(false);
            strokeOutline(painter, QRectF(rect()));
        }
    }
    if (!stretched)
        return;
    // The scale is compared as well as the size, because the rounding up in cornerReach() can give
    // two close scales the same reach. The odd side of 2 * reach + 1 leaves one pixel between the
    // corners to be stretched.
    if (m_shapeCorners.width() != 2 * reach + 1 || m_shapeCorners.devicePixelRatio() != ratio) {
        const QRectF square(0, 0, (2 * reach + 1) / ratio, (2 * reach + 1) / ratio);
        m_shapeCorners = cornersPicture(
            reach, [&](QPainter &painter) { painter.fillPath(shape(square), Qt::black); });
        m_outlineCorners
            = cornersPicture(reach, [&](QPainter &painter) { strokeOutline(painter, square); });
    }
    // The cut comes first: the outline reaches 0.6 beyond the filled shape, and cutting after it
    // was laid would take that part off again.
    keepWithinCorners(m_picture, m_shapeCorners, reach);
    layStretchedCorners(m_picture, m_outlineCorners, reach);
}

void WelcomeAssistantMock::drawParts()
{
    m_partsStale = false;
    m_partsWidth = width();
    m_partsRatio = devicePixelRatioF();
    QTextLayout answer;
    layOutAnswer(answer);
    const QRectF questionRow(0, 0, width(), questionBar);
    const QRectF back = placed(QRectF(16, questionRow.center().y() - 19, 38, 38));
    // One extra unit on each side leaves room for the key's smoothed edge, here and for the return
    // key.
    m_backKeyPart = drawPart(back.adjusted(-1, -1, 1, 1), 0, [&](QPainter &painter) {
        paintKey(painter, back, 12, 0.08, QStringLiteral("arrow.left"), 17);
    });
    const QRectF returnKey = placed(returnKeyBox(questionRow));
    m_returnKeyPart = drawPart(returnKey.adjusted(-1, -1, 1, 1), 0, [&](QPainter &painter) {
        paintKey(painter, returnKey, 10, 0.12, QStringLiteral("return"), 17);
    });
    const QRectF section(0, questionBar, width(), answerSection);
    m_answerPart
        = drawPart(section, 0, [&](QPainter &painter) { paintAnswer(painter, section, answer); });
    // Each end drawn on a toolbar of its own at the top: the toolbar moves
    // down as the mock grows.
    const QRectF bar(0, 0, width(), toolbar);
    for (const bool expanded : { false, true }) {
        // The bool serves as the index, 0 collapsed and 1 expanded. paintToolbarEnd draws and also
        // returns where its drawing begins, which paintToolbar later blends between the two
        // states.
        m_toolbarEnds[expanded] = drawPart(bar, 0, [&](QPainter &painter) {
            m_toolbarEndStarts[expanded] = paintToolbarEnd(painter, bar, expanded);
        });
    }
    // The width at the full 15 pixels, measured once here because fitQuestion needs it at every
    // step.
    m_questionWidth = QFontMetricsF(sized(font(), 15)).horizontalAdvance(m_question);
    // Where these two stand depends on the progress, so they are only dropped here; layGlyphs and
    // layQuestion draw them when they are next needed.
    m_glyphsPart = {};
    m_questionPart = {};
}

// Renders one piece into its own image, with paint drawing in the coordinates of the bounds. The
// key is stored untouched, so that layQuestion and layGlyphs can tell for which position a part
// was drawn.
WelcomeAssistantMock::Part
WelcomeAssistantMock::drawPart(const QRectF &bounds, double key,
                               const std::function<void(QPainter &)> &paint)
{
    ++m_partDrawCount;
    const qreal ratio = devicePixelRatioF();
    // Rounded outwards to whole device pixels, so nothing at the edges is lost and the part later
    // lands on the pixel grid. At scale 1.5, bounds from 15 to 55 become pixels 22 to 83, an image
    // 61 wide. The minimum of 1 keeps empty bounds from making a null image.
    const QPoint first(static_cast<int>(std::floor(bounds.left() * ratio)),
                       static_cast<int>(std::floor(bounds.top() * ratio)));
    const QPoint last(static_cast<int>(std::ceil(bounds.right() * ratio)),
                      static_cast<int>(std::ceil(bounds.bottom() * ratio)));
    Part part { QImage(QSize(std::max(1, last.x() - first.x()), std::max(1, last.y() - first.y())),
                       QImage::Format_ARGB32_Premultiplied),
                QPointF(first) / ratio, key };
    part.picture.setDevicePixelRatio(ratio);
    part.picture.fill(Qt::transparent);
    QPainter painter(&part.picture);
    setUp(painter);
    // Moves the origin to the part's corner, so the paint function can go on using the mock's
    // coordinates.
    painter.translate(-part.at);
    paint(painter);
    return part;
}

void WelcomeAssistantMock::layPart(QPainter &painter, const Part &part, QPointF shift,
                                   double opacity) const
{
    if (part.picture.isNull() || opacity <= 0)
        return;
    const qreal ratio = part.picture.devicePixelRatio();
    // The shift is rounded to whole device pixels, so a moving part is copied pixel for pixel and
    // its text stays sharp: at scale 2 a shift of 3.3 becomes 7 pixels, or 3.5.
    const QPointF at
        = part.at + QPointF(std::round(shift.x() * ratio), std::round(shift.y() * ratio)) / ratio;
    // In bands of 32 pixel rows: a picture of more than 96 goes to the
    // thread pool.
    constexpr int band = 32;
    painter.save();
    painter.setOpacity(opacity);
    for (int top = 0; top < part.picture.height(); top += band) {
        // The target is in logical units and the source rectangle in image pixels, hence the
        // division by the ratio in one and not in the other. A part 76 rows high goes down as 32,
        // 32 and 12.
        painter.drawImage(
            at + QPointF(0, top / ratio), part.picture,
            QRectF(0, top, part.picture.width(), std::min(band, part.picture.height() - top)));
    }
    painter.restore();
}

void WelcomeAssistantMock::setUp(QPainter &painter) const
{
    // Set up as a painter on the widget itself would be.
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
}

bool WelcomeAssistantMock::settled() const
{
    // Judged by the clamped value, so a swing past 1 counts as settled although placePatches still
    // treats it as moving. Positions come from the clamped value too and stand still there.
    const double shown = opacityFor(m_progress);
    return shown == 0 || shown == 1;
}

int WelcomeAssistantMock::cornerReach() const
{
    // The outline reaches 1.2 in from the edge and bends within the corner's
    // radius; one pixel more takes its smoothed edge.
    return static_cast<int>(std::ceil((radius + 1.2) * devicePixelRatioF())) + 1;
}

QImage WelcomeAssistantMock::cornersPicture(int reach,
                                            const std::function<void(QPainter &)> &paint) const
{
    QImage picture(2 * reach + 1, 2 * reach + 1, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(devicePixelRatioF());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return picture;
}

QPainterPath WelcomeAssistantMock::shape(const QRectF &bounds)
{
    QPainterPath shape;
    // The 0.6 is half the outline's 1.2, so the stroke's outer edge meets the bounds. The fill and
    // the outline share this path and must keep the same inset.
    shape.addRoundedRect(bounds.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
    return shape;
}

void WelcomeAssistantMock::strokeOutline(QPainter &painter, const QRectF &bounds)
{
    painter.setPen(QPen(white(0.11), 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape(bounds));
}

void WelcomeAssistantMock::paintSections(QPainter &painter)
{
    // The answer comes in from under the question bar and leaves under the
    // toolbar, so the bars are painted over it.
    const double shown = opacityFor(m_progress);
    if (shown > 0) {
        // While expanding, the answer slides down from behind the question bar: at 0.25 it still
        // stands three quarters of its section too high. While collapsing it stays in place and
        // fades as the toolbar rises over it.
        const double drop = m_expanded ? -(1 - shown) * answerSection : 0;
        layPart(painter, m_answerPart, QPointF(0, drop), shown);
    }
    paintQuestionBar(painter, QRectF(0, 0, width(), questionBar));
    paintToolbar(painter, QRectF(0, height() - toolbar, width(), toolbar));
}

void WelcomeAssistantMock::paintQuestionBar(QPainter &painter, const QRectF &bar)
{
    painter.fillRect(bar, colorFromHex(0x242729));
    layPart(painter, m_backKeyPart, QPointF(), opacityFor(m_progress));
    layPart(painter, m_returnKeyPart, QPointF(), 1);
    layQuestion(painter, bar);
}

// Given left to right and not yet mirrored: fitQuestion measures its room against this box, and
// drawParts mirrors it for the drawing.
QRectF WelcomeAssistantMock::returnKeyBox(const QRectF &bar) const
{
    return { width() - 16 - 34.0, bar.center().y() - 17, 34, 34 };
}

WelcomeAssistantMock::FittedQuestion WelcomeAssistantMock::fitQuestion(const QRectF &bar,
                                                                       double x) const
{
    // One line; shrunk to 0.7 of its size before it is cut at its end.
    const double room = std::max(0.0, returnKeyBox(bar).left() - 11 - x);
    QFont font = sized(this->font(), 15);
    const bool whole = m_questionWidth <= room;
    // The size follows the room but stops at 0.7, and fractions are dropped: a question 300 wide
    // gets 12 pixels in a room of 240 and 10 in a room of 150, where what still does not fit ends
    // in an ellipsis.
    if (!whole)
        font.setPixelSize(std::max(
            1, static_cast<int>(15 * std::max(0.7, room / std::max(1.0, m_questionWidth)))));
    return { placed(QRectF(x, bar.top(), room, bar.height())), font,
             whole ? m_question : QFontMetricsF(font).elidedText(m_question, Qt::ElideRight, room),
             whole };
}

void WelcomeAssistantMock::paintQuestion(QPainter &painter, const FittedQuestion &question) const
{
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    painter.setFont(question.font);
    painter.setPen(white(0.47));
    painter.drawText(question.box,
                     Qt::AlignVCenter | Qt::AlignAbsolute
                         | (mirrored ? Qt::AlignRight : Qt::AlignLeft),
                     question.text);
}

void WelcomeAssistantMock::layQuestion(QPainter &painter, const QRectF &bar)
{
    // The question makes room for the back key as it comes.
    const double x = 16 + opacityFor(m_progress) * (38 + 11);
    // The start goes from 16 when collapsed to 65 when expanded; halfway it is 40.5.
    const FittedQuestion question = fitQuestion(bar, x);
    // A question shrunk or cut changes with each step.
    if (!question.whole) {
        paintQuestion(painter, question);
        return;
    }
    // While moving, the existing part is shifted, whatever position it was drawn for. Only at rest
    // is it drawn again for its exact place, so the resting text does not depend on the rounded
    // shift.
    if (m_questionPart.picture.isNull() || (settled() && m_questionPart.key != x)) {
        m_questionPart = drawPart(question.box.adjusted(-2, 0, 2, 0), x,
                                  [&](QPainter &part) { paintQuestion(part, question); });
    }
    const double along = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    // From right to left a larger x means further left, so the shift changes its sign: a part
    // drawn for 16 and laid at 40.5 moves by 24.5 or by -24.5.
    layPart(painter, m_questionPart, QPointF(along * (x - m_questionPart.key), 0), 1);
}

void WelcomeAssistantMock::layOutAnswer(QTextLayout &answer) const
{
    // The answer wraps at the inner width with 7 between its lines and keeps
    // its whole height; what runs past the section is cut at its edge.
    answer.setText(m_answer);
    answer.setFont(sized(font(), 15));
    QTextOption option(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(layoutDirection());
    answer.setTextOption(option);
    answer.beginLayout();
    double y = 0;
    // createLine gives an invalid line once the text is used up, which ends the loop; an empty
    // answer may leave nothing to see but is laid out the same way.
    for (QTextLine line = answer.createLine(); line.isValid(); line = answer.createLine()) {
        // The 36 is the inset of 18 on both sides that paintAnswer uses; the two have to change
        // together.
        line.setLineWidth(width() - 36.0);
        line.setPosition(QPointF(0, y));
        y += line.height() + 7;
    }
    answer.endLayout();
}

void WelcomeAssistantMock::paintAnswer(QPainter &painter, const QRectF &section,
                                       const QTextLayout &answer) const
{
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // The gradient runs from the leading top corner to the trailing bottom corner, so it is turned
    // over along with the layout.
    QLinearGradient fill(mirrored ? section.topRight() : section.topLeft(),
                         mirrored ? section.bottomLeft() : section.bottomRight());
    fill.setColorAt(0, colorFromHex(0x191E21));
    fill.setColorAt(1, colorFromHex(0x342D2B));
    // In bands of 16 pixel rows: a gradient fill is a span a row, and more
    // than 96 go to the thread pool.
    const int band = std::max(1, int(16 / devicePixelRatioF()));
    // Each band fills the whole section and only the clip moves, so the gradient runs on without
    // seams. At scale 1.5 a band is 10 units, or 15 pixel rows.
    for (int top = static_cast<int>(std::floor(section.top())); top < section.bottom();
         top += band) {
        painter.save();
        painter.setClipRect(QRect(0, top, width(), band), Qt::IntersectClip);
        painter.fillRect(section, fill);
        painter.restore();
    }
    // The boxes are already turned over: the painter must not turn the
    // alignment over again.
    const auto leading
        = Qt::AlignVCenter | Qt::AlignAbsolute | (mirrored ? Qt::AlignRight : Qt::AlignLeft);
    const QRectF inner = section.adjusted(18, 18, -18, -18);

    // The chip sets the first row's height.
    const QFont chipFont = sized(font(), 13, QFont::Medium);
    const QFontMetricsF chipMetrics(chipFont);
    const QSizeF chip(chipMetrics.horizontalAdvance(m_assist) + 30, chipMetrics.height() + 20);
    const QRectF chipBox(inner.right() - chip.width(), inner.top(), chip.width(), chip.height());
    QPainterPath chipShape;
    chipShape.addRoundedRect(placed(chipBox), 14, 14);
    painter.fillPath(chipShape, white(0.1));
    painter.setFont(chipFont);
    painter.setPen(Qt::white);
    painter.drawText(placed(chipBox), Qt::AlignCenter, m_assist);

    const QFont labelFont = sized(font(), 12);
    // The waveform is as high as the label's text, and the label begins 6 after it: with a text
    // height of 14 it starts at 18 + 14 + 6 = 38.
    const double symbol = QFontMetricsF(labelFont).height();
    const double rowMiddle = chipBox.center().y();
    ToolbarGlyph::paint(painter, QStringLiteral("waveform"),
                        placed(QRectF(inner.left(), rowMiddle - symbol / 2, symbol, symbol)),
                        white(0.48), layoutDirection());
    painter.setFont(labelFont);
    painter.setPen(white(0.48));
    painter.drawText(placed(QRectF(inner.left() + symbol + 6, chipBox.top(),
                                   chipBox.left() - inner.left() - symbol - 6, chip.height())),
                     leading, m_viewedScreen);

    painter.save();
    painter.setClipRect(section, Qt::IntersectClip);
    painter.setPen(white(0.79));
    answer.draw(&painter, QPointF(inner.left(), chipBox.bottom() + 17));
    painter.restore();
}

QRectF WelcomeAssistantMock::placed(QRectF box) const
{
    // Drawn left to right, then mirrored for a right-to-left mock.
    if (layoutDirection() == Qt::RightToLeft)
        box.moveLeft(width() - box.right());
    return box;
}

void WelcomeAssistantMock::paintToolbar(QPainter &painter, const QRectF &bar)
{
    const double shown = opacityFor(m_progress);
    painter.fillRect(bar, blended(colorFromHex(0x13171A), colorFromHex(0x302C2C), shown));
    // The two states' ends cross-fade; the glyphs between move with them.
    layPart(painter, m_toolbarEnds[0], QPointF(0, bar.top()), 1 - shown);
    layPart(painter, m_toolbarEnds[1], QPointF(0, bar.top()), shown);
    // The label's start is blended between the two states, so the glyph group glides rather than
    // jumps: starts of 300 and 250 give 275 halfway.
    const double labelStart
        = m_toolbarEndStarts[0] + shown * (m_toolbarEndStarts[1] - m_toolbarEndStarts[0]);
    layGlyphs(painter, bar, labelStart);
}

void WelcomeAssistantMock::layGlyphs(QPainter &painter, const QRectF &bar, double labelStart)
{
    // The glyph group stands in the middle of the space between the mark and
    // the label.
    const double left = glyphGroupStart;
    const double right = labelStart - 5;
    // Half of the spare space goes before the group, so a space 20 wider than the group puts it 10
    // in. Without spare space the group stays at its start rather than sliding under the mark.
    const double gx = left + std::max(0.0, (right - left - glyphGroupWidth) / 2);
    // Kept and shifted by the same rule as the question's part in layQuestion.
    if (m_glyphsPart.picture.isNull() || (settled() && m_glyphsPart.key != gx)) {
        // Drawn on a toolbar of its own at the top, with room for the
        // strokes' smoothed edges.
        const double middle = toolbar / 2.0;
        m_glyphsPart = drawPart(placed(QRectF(gx - 2, middle - 13, glyphGroupWidth + 4, 26)), gx,
                                [&](QPainter &part) { paintGlyphs(part, middle, gx); });
    }
    const double along = layoutDirection() == Qt::RightToLeft ? -1 : 1;
    layPart(painter, m_glyphsPart, QPointF(along * (gx - m_glyphsPart.key), bar.top()), 1);
}

void WelcomeAssistantMock::paintGlyphs(QPainter &painter, double middle, double gx) const
{
    const QColor ink = white(0.68);
    ToolbarGlyph::paint(painter, QStringLiteral("photo"), placed(QRectF(gx, middle - 11, 22, 22)),
                        ink, layoutDirection());
    // Each step is the width of a cell plus a gap of 10, and a glyph of 22 is centred in its cell:
    // 4 in for the cell of 30, 3 in for that of 28. These widths have to agree with
    // glyphGroupWidth, which layGlyphs uses for the centring and for the size of the part.
    gx += 22 + 10;
    ToolbarGlyph::paint(painter, QStringLiteral("eye"), placed(QRectF(gx + 4, middle - 11, 22, 22)),
                        ink, layoutDirection());
    gx += 30 + 10;
    ToolbarGlyph::paint(painter, QStringLiteral("square.grid.2x2"),
                        placed(QRectF(gx + 3, middle - 11, 22, 22)), ink, layoutDirection());
    gx += 28 + 10;
    painter.fillRect(placed(QRectF(gx, middle - 11.5, 1, 23)), white(0.13));
    gx += 1 + 10;
    ToolbarGlyph::paint(painter, QStringLiteral("waveform"),
                        placed(QRectF(gx + 3, middle - 11, 22, 22)), ink, layoutDirection());
}

bool WelcomeAssistantMock::toolbarLabelFits(bool expanded) const
{
    const QFont capFont = sized(font(), 12, QFont::Medium);
    double keysStart = width() - 17;
    // Repeats the steps of paintToolbarEnd, and both must change together. At a width of 400 the
    // keys start from 383; one cap of 25 and its gap leave 348, and a label of 45 with 5 before it
    // needs the glyph group to end by 298.
    for (const QString &cap : keyCapsOf(expanded))
        keysStart -= capWidth(capFont, cap) + 10;
    const QString label = expanded ? m_ask : m_history;
    const double labelWidth
        = QFontMetricsF(sized(font(), 12, QFont::DemiBold)).horizontalAdvance(label);
    return keysStart - labelWidth - 5 >= glyphGroupStart + glyphGroupWidth;
}

double WelcomeAssistantMock::paintToolbarEnd(QPainter &painter, const QRectF &bar,
                                             bool expanded) const
{
    const QColor ink = white(0.68);
    const double middle = bar.center().y();
    double x = width() - 17;
    const QFont capFont = sized(font(), 12, QFont::Medium);
    const QStringList caps = keyCapsOf(expanded);
    // Laid from the trailing edge inwards, so the last cap is placed first and the chord still
    // reads in its order.
    for (auto cap = caps.crbegin(); cap != caps.crend(); ++cap) {
        const double capSide = capWidth(capFont, *cap);
        const QRectF box(x - capSide, middle - 12.5, capSide, 25);
        QPainterPath key;
        key.addRoundedRect(placed(box), 8, 8);
        painter.fillPath(key, white(0.12));
        painter.setFont(capFont);
        painter.setPen(ink);
        painter.drawText(placed(box), Qt::AlignCenter, *cap);
        x = box.left() - 10;
    }
    // Without room for the label only the caps are drawn. The start returned is then 10 before the
    // first cap, and the glyph group spreads into the space the label would have taken.
    if (!toolbarLabelFits(expanded))
        return x;
    const QString label = expanded ? m_ask : m_history;
    const QFont labelFont = sized(font(), 12, QFont::DemiBold);
    const double labelWidth = QFontMetricsF(labelFont).horizontalAdvance(label);
    painter.setFont(labelFont);
    painter.setPen(ink);
    painter.drawText(placed(QRectF(x - labelWidth, bar.top(), labelWidth, bar.height())),
                     Qt::AlignCenter, label);
    // The start is returned unmirrored, as layGlyphs expects it; only the drawing above goes
    // through placed().
    return x - labelWidth;
}

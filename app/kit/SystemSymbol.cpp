/*
 * Draws named symbols from vector paths built in code. A static table maps each name to a function
 * that builds a fresh drawing in grid units, split into a stroked and a filled part. paint() looks
 * the name up, builds the drawing, mirrors it for right-to-left layouts if its name calls for
 * that, and fits both parts into the target box before painting them in one colour. The path
 * helpers append to the path they are given, so one drawing can combine several shapes.
 */
#include "SystemSymbol.h"

#include "OutlinePath.h"

#include <QHash>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <functional>

namespace SystemSymbol {

namespace {

// One drawing: what is stroked and what is filled, in grid units.
struct Art {
    // Painted with the pen alone, so closed shapes in here stay hollow.
    QPainterPath stroke;
    // Painted with the brush alone and no outline, so these shapes keep their exact size.
    QPainterPath fill;
};

// The path coordinates below assume this side, and 12, 12 as the centre; changing it alone would
// shift and rescale the symbols.
constexpr double gridSide = 24;
// In grid units, so half of it, 1 unit, falls on either side of a stroked path. In a 48 px box the
// line is 4 px wide.
constexpr double lineWidth = 2;

void line(QPainterPath &p, QPointF from, QPointF to)
{
    // Starts a new subpath, so the line does not join whatever the path already holds.
    p.moveTo(from);
    p.lineTo(to);
}

void polyline(QPainterPath &p, std::initializer_list<QPointF> points)
{
    // The first point is read before the loop tests for the end, so the list must hold at least
    // one. The result stays open; repeat the first point to close it.
    auto it = points.begin();
    p.moveTo(*it);
    for (++it; it != points.end(); ++it)
        p.lineTo(*it);
}

void circle(QPainterPath &p, QPointF centre, double radius)
{
    OutlinePath::addCircle(p, centre, radius);
}

void rect(QPainterPath &p, QRectF r, double corner)
{
    OutlinePath::addSmoothRect(p, r, corner);
}

// A microphone capsule with its cradle and stand.
void microphone(Art &art, bool filled)
{
    // A corner radius of 3.5 on a width of 7 makes both ends half circles. Only the capsule
    // changes between the filled and the outlined form; the cradle and stand are stroked in both.
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(8.5, 2.5, 7, 12), 3.5, 3.5);
    (filled ? art.fill : art.stroke).addPath(capsule);
    // The cradle runs from 5, 11 to 19, 11 and touches its lowest point at 12, 18, where the stand
    // begins.
    art.stroke.moveTo(5, 11);
    art.stroke.cubicTo(5, 15, 8, 18, 12, 18);
    art.stroke.cubicTo(16, 18, 19, 15, 19, 11);
    line(art.stroke, { 12, 18 }, { 12, 21.5 });
}

// A person's head and shoulders centred on x.
void person(QPainterPath &p, double x, double scale)
{
    // Scaling is about y 12 and the given x, so the figure keeps its centre. With x 9 and scale
    // 0.85 the head sits at y 8.175 with radius 2.72, and the shoulders span 3.475 to 14.525 at y
    // 18.8.
    circle(p, { x, 12 - 4.5 * scale }, 3.2 * scale);
    p.moveTo(x - 6.5 * scale, 12 + 8 * scale);
    p.cubicTo(x - 6 * scale, 12 + 3 * scale, x + 6 * scale, 12 + 3 * scale, x + 6.5 * scale,
              12 + 8 * scale);
}

// A right-pointing chevron; others are rotations and mirrors of it.
Art chevron(double degrees)
{
    Art art;
    polyline(art.stroke, { { 9, 5 }, { 16, 12 }, { 9, 19 } });
    QTransform t;
    // Transform calls apply to points in reverse order: the centre moves to the origin, the shape
    // turns, then it moves back. Positive angles turn clockwise on screen, so at 90 the tip goes
    // from 16, 12 to 12, 16 and points down.
    t.translate(12, 12);
    t.rotate(degrees);
    t.translate(-12, -12);
    art.stroke = t.map(art.stroke);
    return art;
}

// A down-pointing arrow; others are rotations of it.
Art arrow(double degrees)
{
    Art art;
    line(art.stroke, { 12, 4 }, { 12, 20 });
    polyline(art.stroke, { { 5.5, 13.5 }, { 12, 20 }, { 18.5, 13.5 } });
    // Rotates about the grid centre as in chevron(). At 90 the tip moves from 12, 20 to 4, 12,
    // which gives the left arrow.
    QTransform t;
    t.translate(12, 12);
    t.rotate(degrees);
    t.translate(-12, -12);
    art.stroke = t.map(art.stroke);
    return art;
}

// A four-pointed star with concave sides.
void sparkle(QPainterPath &p, QPointF c, double r)
{
    // Both control points of each side share one spot close to the centre, which pulls the side
    // inward. With r 8, k is 1.44 and a side's midpoint lies 2.08 from the centre on each axis,
    // where a straight side would pass at 4.
    const double k = 0.18 * r;
    p.moveTo(c.x(), c.y() - r);
    p.cubicTo(c.x() + k, c.y() - k, c.x() + k, c.y() - k, c.x() + r, c.y());
    p.cubicTo(c.x() + k, c.y() + k, c.x() + k, c.y() + k, c.x(), c.y() + r);
    p.cubicTo(c.x() - k, c.y() + k, c.x() - k, c.y() + k, c.x() - r, c.y());
    p.cubicTo(c.x() - k, c.y() - k, c.x() - k, c.y() - k, c.x(), c.y() - r);
    p.closeSubpath();
}

using Maker = std::function<Art()>;

const QHash<QString, Maker> &drawings()
{
    // Built once, on the first lookup, and kept for the life of the program. It stores functions
    // rather than paths, so a drawing is made only when it is painted, and each caller gets its
    // own copy to change. Names match exactly, including case.
    static const QHash<QString, Maker> table {
        { QStringLiteral("arrow.down"), [] { return arrow(0); } },
        { QStringLiteral("arrow.left"), [] { return arrow(90); } },
        { QStringLiteral("arrow.up.forward"),
          [] {
              Art art;
              // Needs a path of its own because arrow() has no diagonal form. The name contains
              // "forward", so paint() flips it to point up and left in right-to-left layouts.
              line(art.stroke, { 6, 18 }, { 18, 6 });
              polyline(art.stroke, { { 8.5, 6 }, { 18, 6 }, { 18, 15.5 } });
              return art;
          } },
        { QStringLiteral("arrow.turn.down.left"),
          [] {
              Art art;
              art.stroke.moveTo(19, 4);
              art.stroke.lineTo(19, 10);
              art.stroke.cubicTo(19, 12.8, 17.2, 14.5, 14.5, 14.5);
              art.stroke.lineTo(5, 14.5);
              // The head is a separate open line whose middle point meets the shaft's end at 5,
              // 14.5, so the round joins merge there.
              polyline(art.stroke, { { 9.5, 10 }, { 5, 14.5 }, { 9.5, 19 } });
              return art;
          } },
        { QStringLiteral("return"),
          [] {
              Art art;
              art.stroke.moveTo(20, 5);
              art.stroke.lineTo(20, 11);
              art.stroke.cubicTo(20, 13, 19, 14, 17, 14);
              art.stroke.lineTo(4.5, 14);
              polyline(art.stroke, { { 9, 9.5 }, { 4.5, 14 }, { 9, 18.5 } });
              return art;
          } },
        { QStringLiteral("calendar"),
          [] {
              Art art;
              rect(art.stroke, QRectF(3, 4.5, 18, 16.5), 3);
              line(art.stroke, { 3, 9.5 }, { 21, 9.5 });
              line(art.stroke, { 8, 2.5 }, { 8, 6.5 });
              line(art.stroke, { 16, 2.5 }, { 16, 6.5 });
              return art;
          } },
        { QStringLiteral("checkmark.circle.fill"),
          [] {
              Art art;
              circle(art.fill, { 12, 12 }, 10);
              QPainterPath tick;
              polyline(tick, { { 7.5, 12.3 }, { 10.6, 15.4 }, { 16.5, 9 } });
              // The whole symbol has one colour, so a tick laid over the disc would not show. The
              // stroker turns the tick into an outline with area, which is then cut from the disc
              // and lets the background through.
              QPainterPathStroker stroker;
              stroker.setWidth(lineWidth);
              stroker.setCapStyle(Qt::RoundCap);
              stroker.setJoinStyle(Qt::RoundJoin);
              art.fill = art.fill.subtracted(stroker.createStroke(tick));
              return art;
          } },
        { QStringLiteral("checkmark.shield"),
          [] {
              Art art;
              art.stroke.moveTo(12, 2.5);
              art.stroke.lineTo(19.5, 5.5);
              art.stroke.lineTo(19.5, 11);
              // The two curves meet at the bottom point 12, 21.5 and mirror each other about x 12;
              // keep them in step when changing one.
              art.stroke.cubicTo(19.5, 16, 16.3, 19.6, 12, 21.5);
              art.stroke.cubicTo(7.7, 19.6, 4.5, 16, 4.5, 11);
              art.stroke.lineTo(4.5, 5.5);
              art.stroke.closeSubpath();
              polyline(art.stroke, { { 8.5, 12 }, { 11, 14.5 }, { 15.5, 9.5 } });
              return art;
          } },
        { QStringLiteral("chevron.forward"), [] { return chevron(0); } },
        { QStringLiteral("chevron.backward"), [] { return chevron(180); } },
        { QStringLiteral("chevron.down"), [] { return chevron(90); } },
        { QStringLiteral("chevron.up"), [] { return chevron(-90); } },
        { QStringLiteral("doc.on.doc"),
          [] {
              Art art;
              rect(art.stroke, QRectF(8, 7, 12, 14.5), 2.5);
              // The rear page is an open path that starts on the front page's top edge and ends on
              // its left edge. Nothing is drawn where the front page would hide it, since the
              // front page is hollow and would show it.
              art.stroke.moveTo(16, 7);
              art.stroke.lineTo(16, 5);
              art.stroke.cubicTo(16, 3.5, 15, 2.5, 13.5, 2.5);
              art.stroke.lineTo(6.5, 2.5);
              art.stroke.cubicTo(5, 2.5, 4, 3.5, 4, 5);
              art.stroke.lineTo(4, 14.5);
              art.stroke.cubicTo(4, 16, 5, 17, 6.5, 17);
              art.stroke.lineTo(8, 17);
              return art;
          } },
        { QStringLiteral("doc.text"),
          [] {
              Art art;
              art.stroke.moveTo(14, 2.5);
              art.stroke.lineTo(7, 2.5);
              art.stroke.cubicTo(5.3, 2.5, 4.5, 3.3, 4.5, 5);
              art.stroke.lineTo(4.5, 19);
              art.stroke.cubicTo(4.5, 20.7, 5.3, 21.5, 7, 21.5);
              art.stroke.lineTo(17, 21.5);
              art.stroke.cubicTo(18.7, 21.5, 19.5, 20.7, 19.5, 19);
              art.stroke.lineTo(19.5, 8);
              // Closing runs from 19.5, 8 back to 14, 2.5 and so draws the slanted corner; the
              // next line adds the fold beneath it.
              art.stroke.closeSubpath();
              polyline(art.stroke, { { 14, 2.5 }, { 14, 8 }, { 19.5, 8 } });
              line(art.stroke, { 8, 12.5 }, { 16, 12.5 });
              line(art.stroke, { 8, 16.5 }, { 14, 16.5 });
              return art;
          } },
        { QStringLiteral("exclamationmark.circle"),
          [] {
              Art art;
              circle(art.stroke, { 12, 12 }, 9.5);
              line(art.stroke, { 12, 7 }, { 12, 13 });
              // The dot is filled, not stroked, so its radius is exactly 1.2. The stem's round cap
              // reaches y 14 and the dot starts at 15.4, which leaves a gap of 1.4.
              circle(art.fill, { 12, 16.6 }, 1.2);
              return art;
          } },
        { QStringLiteral("info.circle"),
          [] {
              Art art;
              circle(art.stroke, { 12, 12 }, 9.5);
              line(art.stroke, { 12, 11 }, { 12, 17 });
              circle(art.fill, { 12, 7.6 }, 1.2);
              return art;
          } },
        { QStringLiteral("hand.raised"),
          [] {
              Art art;
              art.stroke.moveTo(8, 13);
              art.stroke.lineTo(8, 5);
              art.stroke.cubicTo(8, 3.6, 10.5, 3.6, 10.5, 5);
              art.stroke.lineTo(10.5, 11);
              // Each finger after the first starts a new subpath on the side it shares with its
              // neighbour. The last one carries on around the palm and thumb and stays open.
              art.stroke.moveTo(10.5, 4.5);
              art.stroke.cubicTo(10.5, 2.3, 13.5, 2.3, 13.5, 4.5);
              art.stroke.lineTo(13.5, 11);
              art.stroke.moveTo(13.5, 5.5);
              art.stroke.cubicTo(13.5, 3.5, 16.5, 3.5, 16.5, 5.5);
              art.stroke.lineTo(16.5, 13);
              art.stroke.cubicTo(16.5, 18.5, 14.5, 21.5, 11.5, 21.5);
              art.stroke.cubicTo(9, 21.5, 7.5, 20, 6, 17.5);
              art.stroke.lineTo(4.2, 14.2);
              art.stroke.cubicTo(3.6, 13, 5.3, 11.8, 6.4, 13);
              art.stroke.lineTo(8, 15);
              return art;
          } },
        { QStringLiteral("keyboard"),
          [] {
              Art art;
              rect(art.stroke, QRectF(2, 6, 20, 12.5), 2.5);
              // The 0.7 moves each x to the dot's centre, so the upper row runs from 6.7 to 16.7.
              for (const double x : { 6.0, 9.33, 12.67, 16.0 })
                  circle(art.fill, { x + 0.7, 9.8 }, 0.9);
              for (const double x : { 6.0, 17.4 })
                  circle(art.fill, { x + 0.7, 13 }, 0.9);
              line(art.stroke, { 8.5, 15 }, { 15.5, 15 });
              return art;
          } },
        { QStringLiteral("macwindow"),
          [] {
              Art art;
              rect(art.stroke, QRectF(2.5, 4, 19, 16), 3);
              line(art.stroke, { 2.5, 8.5 }, { 21.5, 8.5 });
              // The dots sit at y 6.25, halfway between the frame's top at 4 and the divider at
              // 8.5.
              circle(art.fill, { 5.6, 6.25 }, 0.8);
              circle(art.fill, { 8.1, 6.25 }, 0.8);
              return art;
          } },
        { QStringLiteral("mic"),
          [] {
              Art art;
              microphone(art, false);
              return art;
          } },
        { QStringLiteral("mic.fill"),
          [] {
              Art art;
              microphone(art, true);
              return art;
          } },
        { QStringLiteral("mic.slash"),
          [] {
              Art art;
              microphone(art, false);
              line(art.stroke, { 3.5, 3.5 }, { 20.5, 20.5 });
              return art;
          } },
        { QStringLiteral("pause.fill"),
          [] {
              Art art;
              // The bars span 6 to 10.2 and 13.8 to 18, which mirrors them about x 12.
              art.fill.addRoundedRect(QRectF(6, 4, 4.2, 16), 1.2, 1.2);
              art.fill.addRoundedRect(QRectF(13.8, 4, 4.2, 16), 1.2, 1.2);
              return art;
          } },
        { QStringLiteral("play.fill"),
          [] {
              Art art;
              // The triangle reaches from 7 to 19.5, right of centre as a box, because its mass
              // lies towards the flat side: the centroid is at x 11.17.
              art.fill.moveTo(7, 4.5);
              art.fill.lineTo(19.5, 12);
              art.fill.lineTo(7, 19.5);
              art.fill.closeSubpath();
              return art;
          } },
        { QStringLiteral("stop.fill"),
          [] {
              Art art;
              art.fill.addRoundedRect(QRectF(5, 5, 14, 14), 2.5, 2.5);
              return art;
          } },
        { QStringLiteral("stop.circle"),
          [] {
              Art art;
              circle(art.stroke, { 12, 12 }, 9.5);
              art.fill.addRoundedRect(QRectF(8.5, 8.5, 7, 7), 1.2, 1.2);
              return art;
          } },
        { QStringLiteral("person.2"),
          [] {
              Art art;
              person(art.stroke, 9, 0.85);
              // Only the outer side of the second person is drawn, as open arcs to the right of
              // the first one's shoulder at 14.525, so no lines cross.
              art.stroke.moveTo(15.5, 4.8);
              art.stroke.cubicTo(18, 4.8, 19.2, 7.8, 17.3, 9.6);
              art.stroke.moveTo(18.5, 14.2);
              art.stroke.cubicTo(20.5, 15, 21.5, 16.8, 21.7, 18.8);
              return art;
          } },
        { QStringLiteral("person.crop.circle"),
          [] {
              Art art;
              circle(art.stroke, { 12, 12 }, 9.5);
              circle(art.stroke, { 12, 9.5 }, 3.2);
              // The shoulders end about 8.9 from the centre, within the ring's line, which covers
              // 8.5 to 10.5, so they join it without poking out.
              art.stroke.moveTo(6, 18.6);
              art.stroke.cubicTo(7, 15.8, 9.2, 14.5, 12, 14.5);
              art.stroke.cubicTo(14.8, 14.5, 17, 15.8, 18, 18.6);
              return art;
          } },
        { QStringLiteral("person.text.rectangle"),
          [] {
              Art art;
              rect(art.stroke, QRectF(2, 4.5, 20, 15), 3);
              circle(art.stroke, { 8, 10 }, 2);
              art.stroke.moveTo(5, 16);
              art.stroke.cubicTo(5.6, 14, 10.4, 14, 11, 16);
              line(art.stroke, { 14, 10 }, { 18.5, 10 });
              line(art.stroke, { 14, 14 }, { 17, 14 });
              return art;
          } },
        { QStringLiteral("rectangle.inset.filled"),
          [] {
              Art art;
              rect(art.stroke, QRectF(2.5, 4.5, 19, 15), 3);
              // The inner block is inset by 3 on each side; the frame's line takes 1 of that,
              // leaving 2 clear.
              art.fill.addRoundedRect(QRectF(5.5, 7.5, 13, 9), 1.5, 1.5);
              return art;
          } },
        { QStringLiteral("rectangle.stack"),
          [] {
              Art art;
              rect(art.stroke, QRectF(3, 9, 18, 12), 2.5);
              // The cards behind are single lines that shorten from 18 to 14 to 10 units with
              // distance.
              line(art.stroke, { 5, 5.8 }, { 19, 5.8 });
              line(art.stroke, { 7, 2.8 }, { 17, 2.8 });
              return art;
          } },
        { QStringLiteral("sparkles"),
          [] {
              Art art;
              // The stars' bounding boxes overlap, but their concave sides keep the shapes
              // themselves apart.
              sparkle(art.fill, { 10, 13 }, 8);
              sparkle(art.fill, { 18.5, 5.5 }, 3.5);
              sparkle(art.fill, { 19, 18.5 }, 2.5);
              return art;
          } },
        { QStringLiteral("speaker.wave.2.fill"),
          [] {
              Art art;
              art.fill.moveTo(3, 9);
              art.fill.lineTo(7, 9);
              art.fill.lineTo(12, 4.5);
              art.fill.lineTo(12, 19.5);
              art.fill.lineTo(7, 15);
              art.fill.lineTo(3, 15);
              art.fill.closeSubpath();
              // The waves are open arcs in the stroked part, since filling them would turn them
              // into solid slivers.
              art.stroke.moveTo(15, 9);
              art.stroke.cubicTo(16.5, 10.5, 16.5, 13.5, 15, 15);
              art.stroke.moveTo(18, 6);
              art.stroke.cubicTo(21.5, 9.5, 21.5, 14.5, 18, 18);
              return art;
          } },
        { QStringLiteral("text.book.closed"),
          [] {
              Art art;
              art.stroke.moveTo(5, 19);
              art.stroke.lineTo(5, 5);
              art.stroke.cubicTo(5, 3.5, 6, 2.5, 7.5, 2.5);
              art.stroke.lineTo(19, 2.5);
              art.stroke.lineTo(19, 17);
              art.stroke.lineTo(7.2, 17);
              // The spine curves in and out again around 5, 19 to form the page block. The right
              // side between y 17 and 21 stays open.
              art.stroke.cubicTo(6, 17, 5, 17.9, 5, 19);
              art.stroke.cubicTo(5, 20.1, 6, 21, 7.2, 21);
              art.stroke.lineTo(19, 21);
              line(art.stroke, { 9, 7 }, { 15, 7 });
              line(art.stroke, { 9, 10.5 }, { 13.5, 10.5 });
              return art;
          } },
        { QStringLiteral("video.slash"),
          [] {
              Art art;
              rect(art.stroke, QRectF(2.5, 6.5, 13, 11), 2.5);
              // The lens starts and ends on the body's right edge at x 15.5, which serves as its
              // fourth side.
              polyline(art.stroke, { { 15.5, 10.5 }, { 21.5, 7 }, { 21.5, 17 }, { 15.5, 13.5 } });
              line(art.stroke, { 3, 3 }, { 21, 21 });
              return art;
          } },
        { QStringLiteral("xmark"),
          [] {
              Art art;
              line(art.stroke, { 6, 6 }, { 18, 18 });
              line(art.stroke, { 18, 6 }, { 6, 18 });
              return art;
          } },
    };
    return table;
}

bool mirrorsWithDirection(const QString &name)
{
    // A substring test, so a new name with either word in it mirrors without further setup, while
    // "arrow.left" keeps pointing left.
    return name.contains(QStringLiteral("forward")) || name.contains(QStringLiteral("backward"));
}

} // namespace

bool isKnown(const QString &name)
{
    // Lets a caller choose a fallback first, as paint() gives no sign that a name was missing.
    return drawings().contains(name);
}

void paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &color,
           Qt::LayoutDirection direction)
{
    const auto found = drawings().constFind(name);
    if (found == drawings().cend())
        return;
    Art art = (*found)();
    if (direction == Qt::RightToLeft && mirrorsWithDirection(name)) {
        // Maps x to 24 - x and leaves y alone, so a chevron's tip at 16 lands on 8. It must run
        // before fitting, while the paths are still in grid units.
        const QTransform mirror(-1, 0, 0, 1, gridSide, 0);
        art.stroke = mirror.map(art.stroke);
        art.fill = mirror.map(art.fill);
    }
    const double scale = std::min(box.width(), box.height()) / gridSide;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(OutlinePath::fitted(art.fill, gridSide, box));
    // With a brush still set, drawPath would also fill the open strokes as if they were closed.
    painter.setBrush(Qt::NoBrush);
    // The pen width is scaled by hand because the paths are fitted, not the painter. Round caps
    // and joins also hide the seams where separate subpaths meet.
    painter.setPen(QPen(color, lineWidth * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(OutlinePath::fitted(art.stroke, gridSide, box));
    painter.restore();
}

} // namespace SystemSymbol

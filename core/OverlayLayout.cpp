/*
 * Sizes an overlay frame and keeps it on a screen. Resizing and moving first compute the wanted
 * frame and then hand it to fit, which picks a screen, limits the size and lastly the position.
 * Moving adds a step of its own: a frame that leaves its screen is placed at the near edge of the
 * neighbouring one.
 */
#include "OverlayLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double detailsHeight = 176;
constexpr double maximumWidth = 760;

double overlapArea(const ScreenRect &a, const ScreenRect &b)
{
    const auto overlap = a.intersected(b);
    return overlap ? overlap->area() : 0;
}

double centreDistance(const ScreenRect &a, const ScreenRect &b)
{
    const ScreenPoint p = a.centre();
    const ScreenPoint q = b.centre();
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Needs a non-empty list and returns a reference into it. The largest overlap wins and centre
// distance breaks ties, which also settles a frame that touches no screen. On a full tie the
// earlier screen stays.
const ScreenRect &bestScreen(const ScreenRect &frame, const QList<ScreenRect> &screens)
{
    const ScreenRect *best = &screens.first();
    double bestArea = overlapArea(frame, *best);
    double bestDistance = centreDistance(frame, *best);
    for (const ScreenRect &screen : screens) {
        const double area = overlapArea(frame, screen);
        const double distance = centreDistance(frame, screen);
        if (area > bestArea || (area == bestArea && distance < bestDistance)) {
            best = &screen;
            bestArea = area;
            bestDistance = distance;
        }
    }
    return *best;
}

// The pointer refers into the caller's list and is valid only as long as that list is unchanged.
const ScreenRect *firstContaining(const QList<ScreenRect> &screens, ScreenPoint point)
{
    const auto found = std::ranges::find_if(
        screens, [point](const ScreenRect &screen) { return screen.contains(point); });
    return found == screens.end() ? nullptr : &*found;
}

} // namespace

double OverlayLayout::height(bool answer, bool details)
{
    return compactHeight + (answer ? answerHeight : 0) + (details ? detailsHeight : 0);
}

ScreenRect OverlayLayout::fit(const ScreenRect &frame, const QList<ScreenRect> &screens)
{
    if (screens.isEmpty())
        return frame;
    const ScreenRect &screen = bestScreen(frame, screens);
    // The upper limit is applied last and so beats the minimum: a 900-wide frame becomes 760 on a
    // 1440-wide screen and 600 on a 600-wide one.
    const double fittedWidth = std::min(std::max(OverlayLayout::minimumWidth, frame.width),
                                        std::min(maximumWidth, screen.width));
    const double fittedHeight = std::min(std::max(compactHeight, frame.height), screen.height);
    // The size must be limited before this, so that the far-edge limit cannot fall before the near
    // edge. On a screen from 0 to 1440, a 760-wide frame at 1000 moves back to 680.
    return {
        std::min(std::max(frame.minX(), screen.minX()), screen.maxX() - fittedWidth),
        std::min(std::max(frame.minY(), screen.minY()), screen.maxY() - fittedHeight),
        fittedWidth,
        fittedHeight,
    };
}

ScreenRect OverlayLayout::resized(const ScreenRect &frame, double newHeight,
                                  const QList<ScreenRect> &screens)
{
    // Holds the maxY edge still: a frame from 100 to 300 resized to 250 starts at 50, unless fit
    // has to shift it.
    return fit({ frame.minX(), frame.maxY() - newHeight, frame.width, newHeight }, screens);
}

ScreenRect OverlayLayout::moved(const ScreenRect &frame, double dx, double dy,
                                const QList<ScreenRect> &screens)
{
    ScreenRect next = frame.offset(dx, dy);
    const ScreenPoint centre = frame.centre();
    // The centre before the move decides which screen is being left.
    const ScreenRect *current = firstContaining(screens, centre);
    if (!current || current->contains(next))
        return fit(next, screens);

    // One point beyond the edge being crossed decides the neighbouring screen.
    const ScreenPoint probe {
        dx < 0       ? current->minX() - 1
            : dx > 0 ? current->maxX() + 1
                     : centre.x,
        dy < 0       ? current->minY() - 1
            : dy > 0 ? current->maxY() + 1
                     : centre.y,
    };
    // Moving right from a screen that ends at 1440 looks at x 1441, level with the old centre.
    // With no screen there, fit places the frame using the full list.
    const ScreenRect *target = firstContaining(screens, probe);
    if (!target)
        return fit(next, screens);

    // Places the frame wholly past the shared edge, so it does not straddle two screens. An axis
    // without movement keeps its coordinate until fit limits it.
    if (dx > 0)
        next.x = target->minX();
    else if (dx < 0)
        next.x = target->maxX() - next.width;
    if (dy > 0)
        next.y = target->minY();
    else if (dy < 0)
        next.y = target->maxY() - next.height;
    // Only the target is offered, or fit could choose another screen by overlap.
    return fit(next, { *target });
}

/*
 * Converts rectangles by swapping which horizontal edge is the origin and flipping its sign, and
 * reads and writes frames as text with strict parsing.
 */
#include "overlay/panel/PanelGeometry.h"

#include <QStringList>

#include <cmath>

ScreenRect PanelGeometry::toLayout(const QRect &rect)
{
    // The far edge in Qt becomes the origin: y 20 with height 100 gives -120, and the way back
    // gives -(-120 + 100) = 20.
    return {
        double(rect.x()),
        -double(rect.y() + rect.height()),
        double(rect.width()),
        double(rect.height()),
    };
}

QRect PanelGeometry::fromLayout(const ScreenRect &rect)
{
    const int x = int(std::lround(rect.x));
    const int width = int(std::lround(rect.width));
    const int height = int(std::lround(rect.height));
    const int y = int(std::lround(-(rect.y + rect.height)));
    return { x, y, width, height };
}

QString PanelGeometry::toText(const QRect &frame)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

std::optional<QRect> PanelGeometry::fromText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        // An empty part or a number too large for an int fails here too, so "1,2,3," is refused
        // although it splits into four.
        if (!ok)
            return std::nullopt;
    }
    if (values[2] < 0 || values[3] < 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

/*
 * Holds what is fixed about each row of the panel: its height, the glass behind it and its name.
 * The view state adds the heights up to the panel's wanted height, and the view paints by the band
 * and names its widgets by the object name. Reading a name tries toString on each row, so the two
 * directions cannot drift apart.
 */
#include "overlay/panel/OverlayRow.h"

#include "OverlayLayout.h"

int overlayRowHeight(OverlayRow row)
{
    switch (row) {
    case OverlayRow::composer:
        return 58;
    case OverlayRow::liveTranscript:
        return 130;
    case OverlayRow::answer:
        // Drops any fraction, since rows are stacked in whole pixels.
        return int(OverlayLayout::answerHeight);
    case OverlayRow::details:
        return 176;
    case OverlayRow::status:
        return 24;
    case OverlayRow::toolbar:
        return 54;
    }
    return 0;
}

OverlayGlass::Band overlayRowBand(OverlayRow row)
{
    switch (row) {
    case OverlayRow::composer:
        return OverlayGlass::Band::composer;
    // The status line lies directly above the toolbar, so sharing its glass makes the two look
    // like one band.
    case OverlayRow::status:
    case OverlayRow::toolbar:
        return OverlayGlass::Band::toolbar;
    case OverlayRow::liveTranscript:
    case OverlayRow::answer:
    case OverlayRow::details:
        break;
    }
    return OverlayGlass::Band::answer;
}

QString overlayRowObjectName(OverlayRow row)
{
    return QStringLiteral("overlay.row.") + toString(row);
}

QString toString(OverlayRow row)
{
    switch (row) {
    case OverlayRow::composer:
        return QStringLiteral("composer");
    case OverlayRow::liveTranscript:
        return QStringLiteral("liveTranscript");
    case OverlayRow::answer:
        return QStringLiteral("answer");
    case OverlayRow::details:
        return QStringLiteral("details");
    case OverlayRow::status:
        return QStringLiteral("status");
    case OverlayRow::toolbar:
        return QStringLiteral("toolbar");
    }
    return {};
}

std::optional<OverlayRow> overlayRowFromString(const QString &text)
{
    for (const OverlayRow row : allOverlayRows) {
        if (toString(row) == text)
            return row;
    }
    return std::nullopt;
}

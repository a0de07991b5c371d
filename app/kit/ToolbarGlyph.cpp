/*
 * Shows one named icon, choosing between two sets of drawings. iconFor makes the choice for both
 * paint and sizeHint, so the size asked for and the drawing agree.
 */
#include "ToolbarGlyph.h"

#include "SystemSymbol.h"
#include "UntitledIcon.h"

#include <QPainter>

#include <array>
#include <utility>

ToolbarGlyph::ToolbarGlyph(QString systemName, QWidget *parent)
    : QWidget(parent), m_systemName(std::move(systemName))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::optional<UntitledIconName> ToolbarGlyph::iconFor(const QString &systemName)
{
    // Built on the first call and kept. Both grid names lead to the same outline, so the filled
    // one looks no different here.
    static const std::array<std::pair<QString, UntitledIconName>, 9> mapping { {
        { QStringLiteral("photo"), UntitledIconName::photo },
        { QStringLiteral("eye"), UntitledIconName::eye },
        { QStringLiteral("eye.slash"), UntitledIconName::eyeOff },
        { QStringLiteral("square.grid.2x2"), UntitledIconName::grid },
        { QStringLiteral("square.grid.2x2.fill"), UntitledIconName::grid },
        { QStringLiteral("waveform"), UntitledIconName::audio },
        { QStringLiteral("globe"), UntitledIconName::language },
        { QStringLiteral("desktopcomputer"), UntitledIconName::monitor },
        { QStringLiteral("checkmark"), UntitledIconName::check },
    } };
    for (const auto &[name, icon] : mapping) {
        if (name == systemName)
            return icon;
    }
    return std::nullopt;
}

void ToolbarGlyph::paint(QPainter &painter, const QString &systemName, const QRectF &box,
                         const QColor &color, Qt::LayoutDirection direction)
{
    if (const auto icon = iconFor(systemName))
        UntitledIcon::paint(painter, *icon, box, color);
    else
        SystemSymbol::paint(painter, systemName, box, color, direction);
}

void ToolbarGlyph::setSystemName(QString systemName)
{
    // An unchanged name costs neither a layout pass nor a repaint.
    if (systemName == m_systemName)
        return;
    m_systemName = std::move(systemName);
    // The size may change with the name: "eye" takes 22 x 22, while a name outside the mapping
    // takes the font's height.
    updateGeometry();
    update();
}

QSize ToolbarGlyph::sizeHint() const
{
    if (iconFor(m_systemName))
        return { outlineSide, outlineSide };
    // Asked of the font each time, so the square follows a font change.
    const int side = fontMetrics().height();
    return { side, side };
}

void ToolbarGlyph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_systemName, rect(), palette().color(foregroundRole()), layoutDirection());
}

#include "overlay/transcript/LevelBar.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

namespace {

class LevelBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit LevelBarAccessible(LevelBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) { }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return QStringLiteral("%1%").arg(bar()->level() * 100 / LevelBar::steps);
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return bar()->level(); }
    // The level follows the sound alone.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return LevelBar::steps; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    LevelBar *bar() const { return static_cast<LevelBar *>(widget()); }
};

QAccessibleInterface *levelBarFactory(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<LevelBar *>(object))
        return new LevelBarAccessible(bar);
    return nullptr;
}

} // namespace

LevelBar::LevelBar(QWidget *parent) : QWidget(parent)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(levelBarFactory); });
}

bool LevelBar::setLevel(int level)
{
    level = std::clamp(level, 0, steps);
    if (level == m_level)
        return false;
    const bool drawingChanged = filledPixels(level) != filledPixels(m_level);
    m_level = level;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, m_level);
        QAccessible::updateAccessibility(&event);
    }
    return drawingChanged;
}

void LevelBar::setGround(Ground ground)
{
    m_ground = std::move(ground);
    setAttribute(Qt::WA_OpaquePaintEvent, static_cast<bool>(m_ground));
    update();
}

int LevelBar::filledPixels(int level) const
{
    return static_cast<int>(std::lround(width() * m_devicePixelRatio * level / steps));
}

void LevelBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        m_theme.reset();
    QWidget::changeEvent(event);
}

void LevelBar::paintEvent(QPaintEvent *)
{
    m_devicePixelRatio = devicePixelRatioF();
    if (!m_theme)
        m_theme = Theme::of(this);
    // The text colour, faint: the raised fill of the other controls all but
    // vanishes on the light glass, and on the dark over a bright desktop.
    QColor track = m_theme->text;
    track.setAlphaF(trackOpacity);
    const LevelBarLook look { .size = size(),
                              .devicePixelRatio = m_devicePixelRatio,
                              .track = track,
                              .accent = m_theme->accent,
                              .direction = layoutDirection() };
    QPainter painter(this);
    if (m_ground) {
        // What lies in the bar's place goes first: the glass the panel
        // painted for a grab of it whole, or the bar's last paint in a window
        // without an alpha channel. Laid over it, the glass would show twice.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_ground(painter, *this);
    }
    painter.drawImage(QPoint(), m_drawings.drawing(look, filledPixels(m_level)));
}

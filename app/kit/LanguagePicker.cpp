/*
 * A globe button that opens and closes the language popover. It keeps no open flag: showing and
 * toggle both ask the popover whether it is visible, so a popover closed some other way opens
 * again at the next click. The tooltip and accessible name share one text from the model,
 * refreshed when the locale changes.
 */
#include "LanguagePicker.h"

#include "LanguagePopover.h"
#include "OverlayIcon.h"
#include "PopupAccessibility.h"

#include "FocusRing.h"
#include "model/AppModel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Offset of the icon cell from the top left corner; the icon is centred only while the button's
// side equals the cell's side plus twice this.
constexpr int padding = 5;

} // namespace

LanguagePicker::LanguagePicker(AppModel &model, QWidget *parent)
    : QAbstractButton(parent), m_model(model), m_popover(new LanguagePopover(model, this))
{
    setObjectName(QStringLiteral("kit.languagePicker"));
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    exposePopup(this, m_popover);
    // A click in the panel must not take the keyboard to it.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &LanguagePicker::toggle);
    connect(&m_model, &AppModel::localeChanged, this, &LanguagePicker::retranslate);
    // The signal reports later changes only, so the first texts are set here.
    retranslate();
}

bool LanguagePicker::showing() const
{
    return m_popover->isVisible();
}

void LanguagePicker::toggle()
{
    if (m_popover->isVisible())
        m_popover->hide();
    else
        m_popover->open(this);
}

void LanguagePicker::retranslate()
{
    const QString language = m_model.t(QStringLiteral("Language"), QStringLiteral("اللغة"));
    setToolTip(language);
    setAccessibleName(language);
}

bool LanguagePicker::hitButton(const QPoint &position) const
{
    // Clicks count only inside the rounded shape: the corner point (0, 0) lies about 9.9 px from
    // the arc's centre at (7, 7), beyond the 7 px radius, and misses.
    QPainterPath area;
    area.addRoundedRect(QRectF(rect()), 7, 7);
    return area.contains(position);
}

void LanguagePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    OverlayIcon::paint(painter, QStringLiteral("globe"),
                       QRectF(padding, padding, OverlayIcon::cellSide, OverlayIcon::cellSide),
                       palette().color(foregroundRole()), layoutDirection());
    // Drawn after the icon, so the ring stays on top.
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), 8, palette().color(foregroundRole()));
}

/*
 * Draws a rounded button with an arrow and a title, and sizes itself to that title. setTexts
 * resizes it through sizeHint, which keeps its last measurement; paintEvent lays out the content
 * with the same paddings, so the two must change together.
 */
#include "overlay/answer/LatestButton.h"

#include "kit/FocusRing.h"
#include "kit/SystemSymbol.h"
#include "kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

constexpr int sidePadding = 12;
constexpr int verticalPadding = 7;
constexpr int iconSide = 11;
constexpr int iconGap = 5;

QFont titleFont()
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(QFont::Medium);
    return font;
}

} // namespace

LatestButton::LatestButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("overlay.answer.latest"));
    setFont(titleFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void LatestButton::setTexts(const QString &title, const QString &tooltip)
{
    // Resizing only on a new title leaves the geometry alone when the same texts are set again.
    if (text() != title) {
        setText(title);
        setAccessibleName(title);
        resize(sizeHint());
    }
    if (toolTip() != tooltip)
        setToolTip(tooltip);
}

QSize LatestButton::sizeHint() const
{
    if (!m_hint || m_hint->title != text()) {
        // A title 60 wide gives 24 + 11 + 5 + 60 = 100.
        const QFontMetrics metrics(font());
        m_hint = Hint { text(),
                        { sidePadding * 2 + iconSide + iconGap + metrics.horizontalAdvance(text()),
                          verticalPadding * 2 + std::max(iconSide, metrics.height()) } };
    }
    return m_hint->size;
}

void LatestButton::changeEvent(QEvent *event)
{
    // The title stays the same when the font changes, so the check in sizeHint alone would keep
    // the old size.
    if (event->type() == QEvent::FontChange)
        m_hint.reset();
    QAbstractButton::changeEvent(event);
}

void LatestButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme theme = Theme::of(this);
    QPainterPath capsule;
    const QRectF bounds(rect());
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, theme.raised);

    // Icon, then title, from the leading edge; mirrored for right-to-left.
    const QRect content
        = rect().adjusted(sidePadding, verticalPadding, -sidePadding, -verticalPadding);
    const QRect icon(content.left(), content.center().y() - iconSide / 2, iconSide, iconSide);
    // QRect::right() is the last pixel inside, hence the + 1. At a width of 100 the icon covers 12
    // to 22, and the title starts at 28 with 87 - 22 - 5 = 60 pixels, as measured.
    const QRect title(icon.right() + 1 + iconGap, content.top(),
                      content.right() - icon.right() - iconGap, content.height());
    SystemSymbol::paint(painter, QStringLiteral("arrow.down"),
                        QRectF(QStyle::visualRect(layoutDirection(), rect(), icon)), theme.text,
                        layoutDirection());
    painter.setPen(theme.text);
    painter.drawText(QStyle::visualRect(layoutDirection(), rect(), title),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, bounds, bounds.height() / 2, theme.accent);
}

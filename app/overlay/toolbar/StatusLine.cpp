/*
 * Lays out a dot and a one-line message, and fills both from a `StatusLineState`. `fits` measures
 * a text against the same margins, spacing and font the row uses, so its answer follows changes
 * made to the layout here.
 */
#include "overlay/toolbar/StatusLine.h"

#include "overlay/toolbar/StatusDot.h"

#include "kit/ThemedLabel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

StatusLine::StatusLine(QWidget *parent)
    : QWidget(parent), m_dot(new StatusDot),
      m_message(new ThemedLabel(ThemedLabel::Role::secondary))
{
    setObjectName(QStringLiteral("overlay.status"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 0, 18, 0);
    layout->setSpacing(6);
    m_message->setObjectName(QStringLiteral("overlay.status.message"));
    m_message->setFontSize(10);
    // One line: a long message is cut at the row's end.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    layout->addWidget(m_message, 1, Qt::AlignVCenter);
}

void StatusLine::sync(const StatusLineState &state)
{
    m_dot->setAccent(state.accentDot);
    m_message->showText(state.message);
}

// Takes the width as an argument instead of reading its own. For a panel 400 wide, the room is 400
// − 18 − 18 − 5 − 6 = 353 pixels, and a text of exactly 353 still fits.
bool StatusLine::fits(const QString &message, int panelWidth) const
{
    const QMargins margins = layout()->contentsMargins();
    const int room
        = panelWidth - margins.left() - margins.right() - m_dot->width() - layout()->spacing();
    return QFontMetrics(m_message->font()).horizontalAdvance(message) <= room;
}

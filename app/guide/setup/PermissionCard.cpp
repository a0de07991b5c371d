/*
 * Assembles a button from child widgets and paints only the ground, border and focus ring itself.
 * The constructor lays out the symbol, the three texts and the indicator column once. After that
 * sync pushes a whole state into the children and keeps a copy, from which paintEvent takes the
 * ready look.
 */
#include "guide/setup/PermissionCard.h"

#include "guide/common/GuideGlyph.h"
#include "guide/common/GuideLabel.h"
#include "guide/common/GuideSpinner.h"

#include "kit/ActivitySpinner.h"
#include "kit/FocusRing.h"
#include "kit/HexColor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QColor white(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(opacity);
    return color;
}

QString cardName(AudioSetupAction action)
{
    // The switch has no default, so a compiler that warns of unhandled enumerators can point at a
    // new action; all leaves by the return below.
    switch (action) {
    case AudioSetupAction::microphone:
        return QStringLiteral("guide.card.microphone");
    case AudioSetupAction::computerAudio:
        return QStringLiteral("guide.card.computerAudio");
    case AudioSetupAction::check:
        return QStringLiteral("guide.card.check");
    case AudioSetupAction::all:
        break;
    }
    return QStringLiteral("guide.card.all");
}

} // namespace

PermissionCard::PermissionCard(AudioSetupAction action, bool reduceMotion, QWidget *parent)
    : QAbstractButton(parent), m_action(action),
      m_symbol(new GuideGlyph(QString(), 21, white(0.8), this)),
      m_title(new GuideLabel(16, QFont::Medium, 1, this)),
      m_detail(new GuideLabel(12, QFont::Normal, 0.57, this)),
      m_status(new GuideLabel(10, QFont::Medium, 1, this)),
      m_spinner(makeGuideSpinner(17, reduceMotion, this)),
      m_mark(new GuideGlyph(QString(), 17, white(0.6), this))
{
    setObjectName(cardName(action));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_detail->setWordWrap(true);
    m_title->setWordWrap(true);
    m_status->setColor(colorFromHex(0x91BCFA));
    // A press on one of these texts must land on the card beneath, which is the button.
    for (QWidget *child : std::initializer_list<QWidget *> { m_title, m_detail, m_status })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spinner->setObjectName(QStringLiteral("guide.card.spinner"));
    m_mark->setObjectName(QStringLiteral("guide.card.mark"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(16);
    auto *symbolCell = new QVBoxLayout;
    symbolCell->setContentsMargins(4, 2, 5, 0);
    symbolCell->addWidget(m_symbol);
    symbolCell->addStretch(1);
    row->addLayout(symbolCell);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(7);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);
    auto *indicator = new QVBoxLayout;
    indicator->addWidget(m_spinner);
    // Spinner and mark share this column: sync shows one of them at a time, and the layout gives a
    // hidden widget no room, so either stands at the top.
    indicator->addWidget(m_mark);
    indicator->addStretch(1);
    row->addLayout(indicator);
}

// Changes what the card shows but not m_action, so the caller has to bring each state to the card
// that was built for its action.
void PermissionCard::sync(const PermissionCardState &state)
{
    m_state = state;
    m_symbol->setName(state.symbol);
    m_title->showText(state.title);
    m_detail->showText(state.detail);
    m_status->showText(state.status);
    setAccessibleName(state.title);
    setToolTip(state.detail);
    setEnabled(state.enabled);
    const bool spinning = state.indicator == CardIndicator::spinner;
    m_spinner->setVisible(spinning);
    m_mark->setVisible(!spinning);
    // Glyph and colour follow ready rather than the indicator, and are set even while the mark is
    // hidden.
    m_mark->setName(state.ready ? QStringLiteral("checkmark.circle.fill")
                                : QStringLiteral("arrow.up.forward"));
    m_mark->setColor(state.ready ? colorFromHex(0x91BCFA) : white(0.6));
    // The ground and border depend on m_state.ready, which no child or base class knows of, so the
    // repaint is asked for here.
    update();
}

QSize PermissionCard::sizeHint() const
{
    return { 420, layout()->sizeHint().height() };
}

QSize PermissionCard::minimumSizeHint() const
{
    return { 240, layout()->minimumSize().height() };
}

void PermissionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in on each side centres the 1-wide border at 0.5, so at scale 1 it covers the
    // edge pixels fully instead of being half cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, white(m_state.ready ? 0.08 : 0.045));
    painter.setPen(QPen(white(m_state.ready ? 0.22 : 0.12), 1));
    painter.drawPath(shape);
    if (FocusRing::shown(*this))
        FocusRing::paint(painter, QRectF(rect()), radius, colorFromHex(0x91BCFA));
}

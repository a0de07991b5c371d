/*
 * Stacks a heading, three fixed cards and a closing line, and links the cards to the owner in both
 * directions. A click on any card leaves as cardPressed with that card's action, and sync hands
 * each incoming state to the card with the same action.
 */
#include "guide/setup/PermissionScene.h"

#include "guide/common/GuideGlyph.h"
#include "guide/common/GuideLabel.h"
#include "guide/setup/PermissionCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

PermissionScene::PermissionScene(bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_heading(new GuideLabel(23, QFont::DemiBold, 1, this)),
      m_cards { new PermissionCard(AudioSetupAction::microphone, reduceMotion, this),
                new PermissionCard(AudioSetupAction::computerAudio, reduceMotion, this),
                new PermissionCard(AudioSetupAction::check, reduceMotion, this) },
      m_closing(new GuideLabel(12, QFont::Normal, 0.48, this))
{
    setObjectName(QStringLiteral("guide.permissionScene"));
    // Working on a copy of the label's own font keeps its size and weight and changes only the
    // letter spacing.
    QFont headingFont = m_heading->font();
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    m_heading->setFont(headingFont);
    m_heading->setObjectName(QStringLiteral("guide.permissionHeading"));
    m_heading->setWordWrap(true);
    m_closing->setObjectName(QStringLiteral("guide.permissionClosing"));

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    stack->addWidget(m_heading);
    stack->addSpacing(12);
    for (PermissionCard *card : m_cards) {
        connect(card, &QAbstractButton::clicked, this,
                [this, card] { emit cardPressed(card->action()); });
        stack->addWidget(card);
    }
    stack->addSpacing(12);
    auto *closingRow = new QHBoxLayout;
    closingRow->setSpacing(6);
    QColor faint(Qt::white);
    faint.setAlphaF(0.48);
    closingRow->addWidget(new GuideGlyph(QStringLiteral("hand.raised"), 14, faint, this));
    closingRow->addWidget(m_closing, 1);
    stack->addLayout(closingRow);
}

// Returns null for an action without a card, such as AudioSetupAction::all, so callers must test
// the result.
PermissionCard *PermissionScene::card(AudioSetupAction action) const
{
    for (PermissionCard *card : m_cards) {
        if (card->action() == action)
            return card;
    }
    return nullptr;
}

void PermissionScene::sync(const QList<PermissionCardState> &cards, const QString &heading,
                           const QString &closing)
{
    m_heading->showText(heading);
    m_closing->showText(closing);
    // States are matched by action, so the list's order does not matter. A state without a card is
    // skipped, a card without a state keeps what it showed, and of two states for one action the
    // later wins.
    for (const PermissionCardState &state : cards) {
        if (PermissionCard *shown = card(state.action))
            shown->sync(state);
    }
}

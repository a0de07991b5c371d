/*
 * Stacks a question, a placeholder and an answer in one column, with either the placeholder or the
 * answer showing under the question. Each showTurn call decides which of the two is shown, and
 * contentBottom measures only the parts that are.
 */
#include "overlay/answer/AnswerTurn.h"

#include "overlay/answer/AnswerContent.h"
#include "overlay/answer/QuestionBubble.h"

#include "kit/ThemedLabel.h"

#include <QVBoxLayout>

AnswerTurn::AnswerTurn(QWidget *parent)
    : QWidget(parent), m_bubble(new QuestionBubble),
      m_placeholder(new ThemedLabel(ThemedLabel::Role::secondary)), m_content(new AnswerContent)
{
    setObjectName(QStringLiteral("overlay.answer.turn"));
    // Draws nothing of its own: a growing answer repaints the rows that
    // changed, not the whole turn.
    setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(m_bubble);
    m_placeholder->setObjectName(QStringLiteral("overlay.answer.placeholder"));
    m_placeholder->setFontSize(14);
    m_placeholder->hide();
    column->addWidget(m_placeholder);
    column->addWidget(m_content);
    // A turn taller than its content keeps the content at its top.
    column->addStretch(1);
}

void AnswerTurn::showTurn(const QString &question, const QString &questionPrefix,
                          const QString &answer, const std::optional<QString> &placeholder)
{
    m_bubble->showQuestion(question, questionPrefix);
    // An empty string still counts as a placeholder: only nullopt brings the answer into view.
    m_placeholder->setVisible(placeholder.has_value());
    if (placeholder)
        m_placeholder->showText(*placeholder);
    m_content->setVisible(!placeholder);
    m_content->setText(answer);
}

int AnswerTurn::contentBottom() const
{
    int bottom = 0;
    for (const QWidget *part :
         { static_cast<const QWidget *>(m_bubble), static_cast<const QWidget *>(m_placeholder),
           static_cast<const QWidget *>(m_content) }) {
        // Asked relative to the turn, so a turn not yet on screen can still be measured. QRect's
        // bottom() is the last row inside: a part at y 0, 40 high, gives 39, hence the 1.
        if (part->isVisibleTo(this))
            bottom = std::max(bottom, part->geometry().bottom() + 1);
    }
    return bottom;
}

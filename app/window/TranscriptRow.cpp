/*
 * Stacks a caption above an editable field and reports edits together with the segment's id, so a
 * listener handling many rows can tell which one changed. It stores no correction itself.
 */
#include "TranscriptRow.h"

#include "GrowingTextEdit.h"

#include "kit/ThemedLabel.h"

#include "UuidText.h"

#include <QVBoxLayout>

TranscriptRow::TranscriptRow(QUuid id, QWidget *parent)
    : RoundedBox(Fill::raised, padding, 6, parent), m_id(id),
      m_caption(new ThemedLabel(ThemedLabel::Role::accent, this)),
      m_field(new GrowingTextEdit(14, 0, this))
{
    // The id in the object name tells rows apart; the field's name is the same in each row.
    setObjectName(QStringLiteral("detail.segment.") + uuidText(id));
    m_caption->setFontSize(10);
    m_field->setObjectName(QStringLiteral("detail.correction"));
    m_field->setPlaceholderText(QStringLiteral("Transcript"));
    contentLayout()->addWidget(m_caption);
    contentLayout()->addWidget(m_field);
    connect(m_field, &GrowingTextEdit::edited, this,
            [this](const QString &text) { emit corrected(m_id, text); });
}

void TranscriptRow::display(const QString &caption, const QString &text)
{
    m_caption->showText(caption);
    m_field->showText(text);
}

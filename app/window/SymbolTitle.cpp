/*
 * Lays an icon and a semi-bold label side by side, centred vertically, and passes text through to
 * the label, which holds the only copy.
 */
#include "SymbolTitle.h"

#include "SymbolIcon.h"

#include "kit/ThemedLabel.h"

#include <QHBoxLayout>

// The icon's square is 4 pixels larger than the font size: 15 gives 19.
SymbolTitle::SymbolTitle(const QString &symbol, int pixelSize, QWidget *parent)
    : QWidget(parent), m_icon(new SymbolIcon(symbol, pixelSize + 4, ThemedLabel::Role::text, this)),
      m_label(new ThemedLabel(ThemedLabel::Role::text, this))
{
    m_label->setFontSize(pixelSize, QFont::DemiBold);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
}

void SymbolTitle::setText(const QString &text)
{
    m_label->showText(text);
}

QString SymbolTitle::text() const
{
    return m_label->text();
}

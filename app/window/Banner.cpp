/*
 * Lays out a symbol, a text and a close button in one row and paints the rounded fill behind them.
 * The warning flag is read only in the constructor, so a banner keeps its look for life. A click
 * on the button only emits closeRequested(); hiding the banner is left to whoever listens.
 */
#include "Banner.h"

#include "SymbolButton.h"
#include "SymbolIcon.h"

#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>

Banner::Banner(bool warning, QWidget *parent)
    : QWidget(parent),
      m_symbol(new SymbolIcon(
          warning ? QStringLiteral("exclamationmark.circle") : QStringLiteral("info.circle"), 22,
          warning ? ThemedLabel::Role::warning : ThemedLabel::Role::accent, this)),
      m_text(
          new ThemedLabel(warning ? ThemedLabel::Role::warning : ThemedLabel::Role::accent, this)),
      m_close(new SymbolButton(QStringLiteral("xmark"), 32,
                               warning ? ThemedLabel::Role::warning : ThemedLabel::Role::accent,
                               this))
{
    m_text->setFontSize(13);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_close->setObjectName(QStringLiteral("close"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    // Top alignment keeps the symbol and the button beside the first line when the text wraps onto
    // several.
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    row->addWidget(m_close, 0, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_close, &QAbstractButton::clicked, this, &Banner::closeRequested);
}

void Banner::setText(const QString &text)
{
    m_text->showText(text);
}

QString Banner::text() const
{
    return m_text->text();
}

void Banner::setCloseName(const QString &accessibleName)
{
    // The button is given only a symbol, so a screen reader depends on this name.
    m_close->setAccessibleName(accessibleName);
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Looked up at each paint, so a repaint is enough to pick up another theme.
    painter.setBrush(Theme::of(this).raised);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

/*
 * Paints a faint rounded fill behind one padded label that holds the code; text, selection and
 * wrapping are left to the label, and only the background is drawn here.
 */
#include "overlay/answer/CodePanel.h"

#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Wider than the corner radius, 12 against 9, so the text stays clear of the rounded corners.
constexpr int padding = 12;
constexpr double cornerRadius = 9;
constexpr double fillOpacity = 0.05;

} // namespace

CodePanel::CodePanel(QWidget *parent) : QWidget(parent), m_label(new ThemedLabel)
{
    setObjectName(QStringLiteral("overlay.answer.code"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    m_label->setFont(mono);
    // Code reads left to right in every interface language; in a right-to-left
    // paragraph its indentation would trail the line and every line sit flush right.
    m_label->setLayoutDirection(Qt::LeftToRight);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_label);
}

void CodePanel::showText(const QString &text)
{
    m_label->showText(text);
}

QString CodePanel::text() const
{
    return m_label->text();
}

void CodePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read at each paint rather than stored, so a redraw takes the theme then in force; at 0.05
    // opacity what lies behind shows through.
    QColor fill = Theme::of(this).text;
    fill.setAlphaF(fillOpacity);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
}

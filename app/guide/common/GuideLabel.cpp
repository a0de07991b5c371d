/*
 * Shows plain text in one colour, written to three palette roles, and keeps its letter spacing in
 * step with the layout direction. The wanted spacing is stored apart from the font, so a change of
 * direction can drop it and later bring it back.
 */
#include "guide/common/GuideLabel.h"

#include <QEvent>

GuideLabel::GuideLabel(int pixelSize, QFont::Weight weight, double opacity, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    QFont font = this->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    setFont(font);
    QColor white(Qt::white);
    white.setAlphaF(opacity);
    setColor(white);
}

void GuideLabel::showText(const QString &text)
{
    if (this->text() != text)
        setText(text);
}

void GuideLabel::setColor(const QColor &color)
{
    QPalette colors = palette();
    // Inside a button a label draws in the button's text role.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        colors.setColor(role, color);
    setPalette(colors);
}

void GuideLabel::setTracking(double tracking)
{
    m_tracking = tracking;
    applyTracking();
}

void GuideLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        applyTracking();
}

void GuideLabel::applyTracking()
{
    // Starts from the label's current font, so size and weight survive. A tracking of 2 becomes 2
    // left to right and 0 right to left.
    QFont font = this->font();
    const double spacing = layoutDirection() == Qt::LeftToRight ? m_tracking : 0;
    if (font.letterSpacing() == spacing)
        return;
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    setFont(font);
}

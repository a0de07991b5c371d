/*
 * A plain-text label whose pixel size and weight are set at construction, along with a white of
 * the given opacity that setColor() can replace later.
 */
#include "GuideLabel.h"

GuideLabel::GuideLabel(int pixelSize, QFont::Weight weight, double opacity, QWidget *parent)
    : QLabel(parent)
{
    // Plain text keeps a tag-like piece of wording from being read as markup.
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
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

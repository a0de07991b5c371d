#include "guide/common/GuideParagraph.h"

#include <QEvent>

GuideParagraph::GuideParagraph(int pixelSize, QFont::Weight weight, double opacity, int lineGap,
                               QWidget *parent)
    : QLabel(parent), m_lineGap(lineGap)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setOpenExternalLinks(false);
    QFont font = this->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    setFont(font);
    QColor white(Qt::white);
    white.setAlphaF(opacity);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, white);
    colors.setColor(QPalette::Text, white);
    setPalette(colors);
}

void GuideParagraph::showPlainText(const QString &text)
{
    showHtml(QStringLiteral("<span style=\"white-space:pre-wrap\">") + text.toHtmlEscaped()
             + QStringLiteral("</span>"));
}

void GuideParagraph::showHtml(const QString &html)
{
    if (html == m_source)
        return;
    m_source = html;
    present();
}

void GuideParagraph::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange && !m_source.isNull())
        present();
}

void GuideParagraph::present()
{
    // Rich text is the one way a label spaces its lines: the gap is a line
    // distance on the block that holds the text. The block reads in the
    // interface's direction: left to its first letter, an Arabic line that
    // begins with a Latin name would run from the left.
    const QString direction
        = layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
    setText(QStringLiteral("<div dir=\"%1\" style=\"-qt-line-height-type:line-distance; "
                           "line-height:%2px\">")
                .arg(direction)
                .arg(m_lineGap)
            + m_source + QStringLiteral("</div>"));
}

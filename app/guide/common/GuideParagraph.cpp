#include "guide/common/GuideParagraph.h"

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
    // Rich text is the one way a label spaces its lines: the gap is a line
    // distance on the block that holds the text.
    setText(QStringLiteral("<div style=\"-qt-line-height-type:line-distance; line-height:%1px\">")
                .arg(m_lineGap)
            + html + QStringLiteral("</div>"));
}

#include "QuestionBubble.h"

#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int leadingSpace = 40;
constexpr double cornerRadius = 12;
constexpr double fillOpacity = 0.08;
constexpr int sidePadding = 13;
constexpr int verticalPadding = 10;
constexpr int lineGap = 3;

// The rounded fill behind the question's text.
class BubbleFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::of(this).text;
        fill.setAlphaF(fillOpacity);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, fill);
    }
};

} // namespace

QuestionBubble::QuestionBubble(QWidget *parent)
    : QWidget(parent), m_bubble(new BubbleFrame), m_text(new ThemedLabel)
{
    setObjectName(QStringLiteral("overlay.answer.question"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The bubble grows to its text's one-line width and wraps only where the
    // row leaves less; the free space on the leading side takes the rest.
    row->addSpacerItem(new QSpacerItem(leadingSpace, 0, QSizePolicy::Minimum));
    m_bubble->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_bubble, 1);

    auto *inner = new QHBoxLayout(m_bubble);
    inner->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    m_text->setFontSize(13, QFont::Medium);
    m_text->setWordWrap(true);
    // Rich text is the one way a label spaces its lines; the question is
    // escaped into it.
    m_text->setTextFormat(Qt::RichText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    inner->addWidget(m_text);
    hide();
}

void QuestionBubble::showQuestion(const QString &question, const QString &prefix)
{
    setVisible(!question.isEmpty());
    if (question != m_question) {
        m_question = question;
        m_text->setText(
            QStringLiteral("<div style=\"-qt-line-height-type:line-distance; line-height:%1px;"
                           " white-space:pre-wrap\">")
                .arg(lineGap)
            + question.toHtmlEscaped() + QStringLiteral("</div>"));
        int widest = 0;
        for (const QString &line : question.split(QLatin1Char('\n')))
            widest = std::max(widest, m_text->fontMetrics().horizontalAdvance(line));
        // One pixel more than the text: a label wraps a line that exactly fits.
        m_bubble->setMaximumWidth(widest + 2 * sidePadding + 1);
    }
    const QString name = prefix + question;
    if (accessibleName() != name)
        setAccessibleName(name);
}

QString QuestionBubble::question() const
{
    return m_question;
}

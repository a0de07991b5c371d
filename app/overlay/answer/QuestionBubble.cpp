/*
 * Shows a question as selectable text on a rounded fill and answers the layout's height-for-width
 * requests. A new question drops the remembered heights and asks for a fresh layout; the resize
 * that follows places the bubble in its row. Measuring and placing take the bubble's width from
 * the same calculation, so the height fits the width the bubble gets.
 */
#include "overlay/answer/QuestionBubble.h"

#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int leadingSpace = 40;
constexpr int sidePadding = 13;
constexpr int endPadding = 10;
constexpr int lineGap = 3;
constexpr double cornerRadius = 12;
constexpr double fillOpacity = 0.08;
// Layouts ask for their hint's width and the one they give.
constexpr std::size_t rememberedWidths = 4;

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
    : QWidget(parent), m_bubble(new BubbleFrame(this)), m_text(new ThemedLabel)
{
    setObjectName(QStringLiteral("overlay.answer.question"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *inner = new QHBoxLayout(m_bubble);
    inner->setContentsMargins(sidePadding, endPadding, sidePadding, endPadding);
    m_text->setFontSize(13, QFont::Medium);
    m_text->setWordWrap(true);
    // Rich text only for the gap between lines: the question itself is
    // escaped, so what was said is never read as markup.
    m_text->setTextFormat(Qt::RichText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The label was made without a parent; the bubble's layout gives it one, and so an owner.
    inner->addWidget(m_text);
    hide();
}

void QuestionBubble::showQuestion(const QString &question, const QString &prefix)
{
    setVisible(!question.isEmpty());
    if (m_question != question) {
        m_question = question;
        // The gap is filled into the opening tag before the question is joined on, so a "%1" in
        // the question stays as it is.
        m_text->showText(
            QStringLiteral("<div style=\"-qt-line-height-type:line-distance; line-height:%1px\">")
                .arg(lineGap)
            + question.toHtmlEscaped() + QStringLiteral("</div>"));
        // The heights go first, or the new layout would be answered with the old question's. The
        // bubble is placed here as well because a row that keeps its size gets no resize event.
        m_heights.clear();
        updateGeometry();
        placeBubble();
    }
    // Compared apart from the question, as the prefix can change while the question stays.
    const QString name = prefix + question;
    if (accessibleName() != name)
        setAccessibleName(name);
}

int QuestionBubble::bubbleWidth(int rowWidth) const
{
    // A question 200 wide makes a bubble of 200 + 26 + 2 = 228. A row of 400 has room for it; a
    // row of 200 leaves 160, so the text wraps. Rows under 40 give 0.
    const int oneLine = m_text->fontMetrics().horizontalAdvance(m_question) + 2 * sidePadding + 2;
    return std::max(0, std::min(oneLine, rowWidth - leadingSpace));
}

int QuestionBubble::heightForWidth(int width) const
{
    if (const auto known = m_heights.find(width); known != m_heights.end())
        return known->second;
    const int textWidth = std::max(1, bubbleWidth(width) - 2 * sidePadding);
    const int height = m_text->heightForWidth(textWidth) + 2 * endPadding;
    if (m_heights.size() >= rememberedWidths)
        m_heights.clear();
    m_heights.emplace(width, height);
    return height;
}

QSize QuestionBubble::sizeHint() const
{
    const int width
        = m_text->fontMetrics().horizontalAdvance(m_question) + 2 * sidePadding + 2 + leadingSpace;
    return { width, heightForWidth(width) };
}

QSize QuestionBubble::minimumSizeHint() const
{
    return { leadingSpace + 2 * sidePadding, m_text->fontMetrics().height() + 2 * endPadding };
}

void QuestionBubble::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBubble();
}

void QuestionBubble::changeEvent(QEvent *event)
{
    // Both the heights and the one-line width are measured in the font.
    if (event->type() == QEvent::FontChange)
        m_heights.clear();
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        placeBubble();
    QWidget::changeEvent(event);
}

// At the trailing edge: the right in left-to-right layout, the left in
// right-to-left.
void QuestionBubble::placeBubble()
{
    const int width = bubbleWidth(this->width());
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : this->width() - width;
    m_bubble->setGeometry(x, 0, width, height());
}

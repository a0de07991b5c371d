/*
 * Shows one question as selectable text on a painted rounded fill, with an expanding space before
 * it in the row. showQuestion() sets visibility, text and accessible name together, so the three
 * follow the same question.
 */
#include "QuestionBubble.h"

#include "kit/Theme.h"
#include "kit/ThemedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int leadingSpace = 40;
constexpr double cornerRadius = 12;
constexpr double fillOpacity = 0.08;

// The rounded fill behind the question's text.
class BubbleFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A faint share of the text colour, 8 percent, so the fill contrasts with the background
        // in whichever scheme the text does.
        QColor fill = Theme::of(this).text;
        fill.setAlphaF(fillOpacity);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(shape, fill);
    }
};

} // namespace

// The bubble and the label start without a parent; adding them to the layouts below gives them
// one, which then owns them.
QuestionBubble::QuestionBubble(QWidget *parent)
    : QWidget(parent), m_bubble(new BubbleFrame), m_text(new ThemedLabel)
{
    setObjectName(QStringLiteral("overlay.answer.question"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Layouts mirror with the direction, so the space is on the left in English and on the right
    // in Arabic.
    row->addSpacerItem(new QSpacerItem(leadingSpace, 0, QSizePolicy::Expanding));
    row->addWidget(m_bubble);

    auto *inner = new QHBoxLayout(m_bubble);
    inner->setContentsMargins(13, 10, 13, 10);
    m_text->setFontSize(13, QFont::Medium);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    inner->addWidget(m_text);
    hide();
}

void QuestionBubble::showQuestion(const QString &question, const QString &prefix)
{
    setVisible(!question.isEmpty());
    m_text->showText(question);
    const QString name = prefix + question;
    // Setting a name notifies assistive technology even if it is the same, so an unchanged one is
    // left alone.
    if (accessibleName() != name)
        setAccessibleName(name);
}

QString QuestionBubble::question() const
{
    return m_text->text();
}

#include "guide/rehearsal/DemoAnswerPage.h"

#include "guide/common/GuideLabel.h"
#include "guide/common/GuideParagraph.h"
#include "guide/common/GuideSpinner.h"
#include "guide/rehearsal/DemoNotesPage.h"
#include "guide/rehearsal/ExampleAnswerText.h"

#include "kit/ActivitySpinner.h"
#include "kit/HexColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int spacing = 16;
constexpr int lineGap = 5;

// The submitted question: its text as typed, on a faint rounded fill that
// hugs it. A question wider than the page wraps.
class QuestionBubble : public GuideLabel {
public:
    explicit QuestionBubble(QWidget *parent) : GuideLabel(12, QFont::Medium, 1, parent)
    {
        setObjectName(QStringLiteral("guide.answer.question"));
        setContentsMargins(13, 10, 13, 10);
        setWordWrap(true);
    }

    // The whole question on one line: the layout gives it that much when it
    // can, and asks the height for whatever narrower width it gives.
    QSize sizeHint() const override
    {
        const QMargins margins = contentsMargins();
        const int line = fontMetrics().horizontalAdvance(text()) + 1;
        const int width = line + margins.left() + margins.right();
        return { width, heightForWidth(width) };
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath fill;
            fill.addRoundedRect(QRectF(rect()), 12, 12);
            QColor faint(Qt::white);
            faint.setAlphaF(0.1);
            painter.fillPath(fill, faint);
        }
        GuideLabel::paintEvent(event);
    }
};

} // namespace

DemoAnswerPage::DemoAnswerPage(QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)), m_answer(new QWidget),
      m_question(new QuestionBubble(m_answer)),
      m_heading(new GuideLabel(9, QFont::DemiBold, 0.5, m_answer)),
      m_paragraphRows(new QVBoxLayout), m_spinner(makeGuideSpinner(12, false, m_answer)),
      m_notes(new DemoNotesPage)
{
    setObjectName(QStringLiteral("guide.answer"));
    setFixedHeight(pageHeight);
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    m_scroll->setObjectName(QStringLiteral("guide.answer.scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // A slim bar that keeps to the dark page, as the panel's own does.
    m_scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 4px 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 64); border-radius: 3px;"
        " min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    frame->addWidget(m_scroll);

    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(0);

    auto *answer = new QVBoxLayout(m_answer);
    answer->setContentsMargins(0, 0, 0, 0);
    answer->setSpacing(spacing);
    // The bubble stands on the trailing side, whichever way the text reads.
    answer->addWidget(m_question, 0, Qt::AlignTrailing);
    m_heading->setObjectName(QStringLiteral("guide.answer.heading"));
    m_heading->setTracking(1.2);
    answer->addWidget(m_heading);
    m_paragraphRows->setSpacing(spacing);
    answer->addLayout(m_paragraphRows);
    m_spinner->setObjectName(QStringLiteral("guide.answer.spinner"));
    answer->addWidget(m_spinner, 0, Qt::AlignLeading);
    stack->addWidget(m_answer);
    m_notes->setParent(content);
    stack->addWidget(m_notes);
    stack->addStretch(1);
    m_scroll->setWidget(content);
    // The scroll area fills what it is given; the page paints its own fill.
    content->setAutoFillBackground(false);
    // The page grows once the notes are laid out with their transcript.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (m_transcriptToReveal)
            scrollToTranscript();
    });
}

void DemoAnswerPage::setReduceMotion(bool reduceMotion)
{
    m_spinner->setReduceMotion(reduceMotion);
}

void DemoAnswerPage::sync(const GuideFields &fields, int step, const Translate &t)
{
    const bool notes = step == 7;
    m_notes->setVisible(notes);
    m_answer->setVisible(!notes);
    // The transcript opens below the notes, under the page's fold: opened
    // there, the page scrolls to it so that its opening shows. Coming to the
    // notes with it open leaves the page at their top.
    const bool opened = notes && m_notesShown && fields.transcript && !m_transcriptShown;
    m_notesShown = notes;
    m_transcriptShown = fields.transcript;
    m_transcriptToReveal = opened;
    if (notes) {
        m_notes->sync(fields.transcript, t);
        return;
    }
    m_question->showText(fields.submittedQuestion);
    m_heading->showText(t(QStringLiteral("EXAMPLE ANSWER"), QStringLiteral("إجابة توضيحية")));
    showParagraphs(fields.answer);
    m_spinner->setVisible(fields.streaming);
}

void DemoAnswerPage::showParagraphs(const QString &answer)
{
    // Kept by position, so a paragraph already written keeps its label and
    // any selection in it while the stream goes on.
    const QStringList pieces = ExampleAnswerText::paragraphs(answer);
    while (m_paragraphs.size() > pieces.size())
        delete m_paragraphs.takeLast();
    while (m_paragraphs.size() < pieces.size()) {
        auto *paragraph = new GuideParagraph(14, QFont::Normal, 1, lineGap, m_answer);
        paragraph->setObjectName(QStringLiteral("guide.answer.paragraph")
                                 + QString::number(m_paragraphs.size()));
        paragraph->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_paragraphRows->addWidget(paragraph);
        m_paragraphs.append(paragraph);
    }
    for (qsizetype i = 0; i < pieces.size(); ++i)
        m_paragraphs[i]->showHtml(ExampleAnswerText::html(pieces[i]));
}

void DemoAnswerPage::scrollToTranscript()
{
    m_transcriptToReveal = false;
    m_scroll->ensureWidgetVisible(m_notes->transcript(), 0, 0);
    m_scroll->ensureWidgetVisible(m_notes->transcriptHeading(), 0, 0);
}

void DemoAnswerPage::paintEvent(QPaintEvent *)
{
    QColor fill = colorFromHex(0x272B30);
    fill.setAlphaF(0.87);
    QPainter(this).fillRect(rect(), fill);
}

#include "overlay/answer/AnswerArea.h"

#include "overlay/answer/ActivityBar.h"
#include "overlay/answer/AnswerContent.h"
#include "overlay/answer/AnswerTurn.h"
#include "overlay/answer/LatestButton.h"
#include "overlay/answer/OverlayIconButton.h"

#include "kit/ReducedMotion.h"
#include "kit/ThemedLabel.h"
#include "kit/ThinScrollBar.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int padding = 20;
constexpr int turnSpacing = 30;
constexpr int latestInset = 8;
constexpr int copySide = 24;

// The scrolled column of turns. Its hint has the width the column has once
// it has one: the scroll area measures the column at the hint's width on
// every change of height, and at any other width the growing row would lay
// its text out again, and back, on every delta.
class TurnColumn : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override
    {
        if (width() <= 0)
            return QWidget::sizeHint();
        return { width(), heightForWidth(width()) };
    }
};

// The column's layout places the turns at their own heights for the width,
// whatever height the column has for the moment. A turn that grows lays the
// column out before the scroll area gives the column its new height: fitted
// into the old height, the layout would squeeze the tallest turn and move
// every turn below it up, and back once the column grew; in the translucent
// panel each such move repaints the whole view. The column is never shorter
// than the view, so what stands below its old height is out of view.
class TurnColumnLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    void setGeometry(const QRect &rect) override
    {
        QVBoxLayout::setGeometry(
            { rect.topLeft(),
              QSize(rect.width(), std::max(rect.height(), heightForWidth(rect.width()))) });
    }
};

} // namespace

AnswerArea::AnswerArea(QWidget *parent)
    : QWidget(parent), m_title(new ThemedLabel(ThemedLabel::Role::secondary)),
      m_example(new ThemedLabel(ThemedLabel::Role::warning)),
      m_progress(new ActivityBar(reducedMotionRequested())),
      m_copy(new OverlayIconButton(copySide, std::nullopt)), m_scroll(new QScrollArea),
      m_current(new AnswerTurn), m_end(new QWidget), m_latest(new LatestButton(this)),
      m_error(new ThemedLabel(ThemedLabel::Role::warning)),
      m_animation(new QPropertyAnimation(this))
{
    setObjectName(QStringLiteral("overlay.answer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    m_title->setObjectName(QStringLiteral("overlay.answer.title"));
    m_title->setFontSize(10, QFont::DemiBold);
    header->addWidget(m_title);
    m_example->setObjectName(QStringLiteral("overlay.answer.example"));
    m_example->setFontSize(10, QFont::Medium);
    header->addWidget(m_example);
    header->addStretch(1);
    m_progress->setObjectName(QStringLiteral("overlay.answer.progress"));
    m_progress->setFixedSize(28, 4);
    header->addWidget(m_progress);
    m_copy->setObjectName(QStringLiteral("overlay.answer.copy"));
    m_copy->setIconName(QStringLiteral("doc.on.doc"));
    header->addWidget(m_copy);
    layout->addLayout(header);

    m_scroll->setObjectName(QStringLiteral("overlay.answer.scroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBar(new ThinScrollBar);
    auto *column = new TurnColumn;
    column->setObjectName(QStringLiteral("overlay.answer.column"));
    m_column = new TurnColumnLayout(column);
    m_column->setContentsMargins(0, 0, 0, turnSpacing);
    m_column->setSpacing(turnSpacing);
    m_current->setObjectName(QStringLiteral("overlay.answer.current"));
    m_column->addWidget(m_current);
    m_end->setObjectName(QStringLiteral("answer-bottom"));
    m_end->setFixedHeight(1);
    m_column->addWidget(m_end);
    m_scroll->setWidget(column);
    // The glass shows through: the scroll area fills its widget by default.
    column->setAutoFillBackground(false);
    // The column draws nothing of its own: as an answer grows below the
    // view, its rows repaint what moved, not the whole column.
    column->setAttribute(Qt::WA_StaticContents);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll, 1);

    m_error->setObjectName(QStringLiteral("overlay.answer.error"));
    m_error->setFontSize(11);
    m_error->setWordWrap(true);
    // Two lines at most: the rest is cut off.
    m_error->setMaximumHeight(m_error->fontMetrics().lineSpacing() * 2);
    m_error->hide();
    layout->addWidget(m_error);

    m_latest->hide();
    // Over the scroll area for good: raising it again each time it is placed
    // would repaint it each time.
    m_latest->raise();
    m_animation->setTargetObject(m_scroll->verticalScrollBar());
    m_animation->setPropertyName("value");
    m_animation->setEasingCurve(QEasingCurve::OutCubic);

    connect(m_copy, &QAbstractButton::clicked, this, &AnswerArea::copy);
    connect(m_latest, &QAbstractButton::clicked, this, &AnswerArea::scrollToEnd);
    QScrollBar *bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &AnswerArea::updateAtBottom);
    connect(bar, &QScrollBar::rangeChanged, this, &AnswerArea::updateAtBottom);
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    column->installEventFilter(this);
    m_current->installEventFilter(this);
    m_current->content()->installEventFilter(this);
}

AnswerArea::~AnswerArea()
{
    ++m_scrollGeneration;
    m_ownClock.endWaits();
}

void AnswerArea::setScrollTiming(Clock &clock, ScrollTiming timing)
{
    m_clock = &clock;
    m_timing = timing;
    m_progress->setClock(clock);
}

QList<AnswerTurn *> AnswerArea::earlierTurns() const
{
    QList<AnswerTurn *> turns;
    for (const QUuid &id : m_earlierOrder)
        turns.append(m_earlier.at(id));
    return turns;
}

void AnswerArea::sync(const AnswerAreaState &state)
{
    // The model notifies on every assignment, also of an unchanged value: an
    // unchanged area is left alone.
    if (m_synced && state == m_state)
        return;
    m_synced = true;
    m_state = state;
    m_title->showText(state.title);
    // The wide tracking of the title would pull joined Arabic letters apart.
    QFont titleFont = m_title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, state.title.isRightToLeft() ? 0 : 1.3);
    if (titleFont != m_title->font())
        m_title->setFont(titleFont);
    m_example->setVisible(state.exampleTag.has_value());
    m_example->showText(state.exampleTag.value_or(QString()));
    m_progress->setVisible(state.progress);
    m_copy->setEnabled(state.copyEnabled);
    m_copy->setLabel(state.copyTooltip);
    m_latest->setTexts(state.latestTitle, state.latestTooltip);
    m_error->setVisible(state.error.has_value());
    m_error->showText(state.error.value_or(QString()));
    if (m_error->toolTip() != m_error->text())
        m_error->setToolTip(m_error->text());

    syncEarlierTurns(state.earlierTurns);
    m_current->showTurn(state.current.question, state.questionPrefix, state.current.answer,
                        state.placeholder);

    if (m_turnID != state.current.id) {
        m_turnID = state.current.id;
        if (isVisible())
            scheduleTurnScroll();
    }
    updateAtBottom();
}

void AnswerArea::syncEarlierTurns(const QList<AnswerTurnView> &turns)
{
    QList<QUuid> order;
    order.reserve(turns.size());
    for (const AnswerTurnView &turn : turns)
        order.append(turn.id);
    for (auto it = m_earlier.begin(); it != m_earlier.end();) {
        if (order.contains(it->first)) {
            ++it;
            continue;
        }
        delete it->second;
        it = m_earlier.erase(it);
    }
    for (qsizetype i = 0; i < turns.size(); ++i) {
        const AnswerTurnView &turn = turns.at(i);
        auto found = m_earlier.find(turn.id);
        if (found == m_earlier.end()) {
            auto *widget = new AnswerTurn;
            found = m_earlier.emplace(turn.id, widget).first;
        }
        AnswerTurn *widget = found->second;
        if (m_column->indexOf(widget) != i) {
            m_column->removeWidget(widget);
            m_column->insertWidget(static_cast<int>(i), widget);
        }
        widget->showTurn(turn.question, m_state.questionPrefix, turn.answer, std::nullopt);
    }
    m_earlierOrder = order;
}

void AnswerArea::scheduleTurnScroll()
{
    const quint64 generation = ++m_scrollGeneration;
    scrollToTurnLater(QPointer<AnswerArea>(this), generation, m_clock, m_timing.wait);
}

QCoro::Task<> AnswerArea::scrollToTurnLater(QPointer<AnswerArea> area, quint64 generation,
                                            Clock *clock, double wait)
{
    co_await clock->sleep(wait);
    if (area && area->m_scrollGeneration == generation)
        area->scrollToCurrentTurn();
}

void AnswerArea::scrollTo(int value)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_animation->stop();
    value = std::clamp(value, bar->minimum(), bar->maximum());
    if (m_timing.easeMilliseconds <= 0) {
        bar->setValue(value);
        return;
    }
    m_animation->setDuration(m_timing.easeMilliseconds);
    m_animation->setStartValue(bar->value());
    m_animation->setEndValue(value);
    m_animation->start();
}

void AnswerArea::scrollToCurrentTurn()
{
    m_column->activate();
    scrollTo(m_current->y());
}

void AnswerArea::showPreviousTurnEnd()
{
    if (m_earlierOrder.isEmpty())
        return;
    m_column->activate();
    // A turn scroll still waiting would take the view away again.
    ++m_scrollGeneration;
    m_animation->stop();
    const AnswerContent *previous = m_earlier.at(m_earlierOrder.constLast())->content();
    // As many whole blocks of the previous answer as fit in the upper half;
    // the end of one block taller than that.
    const int limit = m_current->y() - m_scroll->viewport()->height() / 2;
    int top = limit;
    for (int i = previous->rowCount() - 1; i >= 0; --i) {
        const int rowTop = previous->row(i)->mapTo(m_scroll->widget(), QPoint()).y();
        if (rowTop < limit)
            break;
        top = rowTop;
    }
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->setValue(std::clamp(top, bar->minimum(), bar->maximum()));
}

void AnswerArea::scrollToEnd()
{
    m_column->activate();
    scrollTo(m_end->geometry().bottom() + 1 - m_scroll->viewport()->height());
}

void AnswerArea::updateAtBottom()
{
    const int contentEnd = m_current->y() + m_current->contentBottom();
    const bool atBottom = answerAtBottom(m_scroll->verticalScrollBar()->value(),
                                         m_scroll->viewport()->height(), contentEnd);
    m_atBottom = atBottom;
    m_latest->setVisible(!m_atBottom);
    placeLatest();
}

void AnswerArea::placeLatest()
{
    const QRect scroll = m_scroll->geometry();
    const QSize size = m_latest->sizeHint();
    const QRect trailing(scroll.right() - latestInset - size.width() + 1,
                         scroll.bottom() - latestInset - size.height() + 1, size.width(),
                         size.height());
    m_latest->setGeometry(QStyle::visualRect(layoutDirection(), rect(), trailing));
}

void AnswerArea::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_state.copyText);
}

bool AnswerArea::eventFilter(QObject *watched, QEvent *event)
{
    const bool geometry = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        const int height = m_scroll->viewport()->height();
        // No height yet is no measurement: the last one stays.
        if (height > 0) {
            m_viewportHeight = height;
            m_current->setMinimumHeight(height);
        }
    }
    // Event filters run before the layouts below have moved anything:
    // look again once they have.
    if (geometry && !m_atBottomCheckQueued) {
        m_atBottomCheckQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_atBottomCheckQueued = false;
            updateAtBottom();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void AnswerArea::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    scheduleTurnScroll();
}

void AnswerArea::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    ++m_scrollGeneration;
    m_animation->stop();
}

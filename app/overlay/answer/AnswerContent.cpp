#include "overlay/answer/AnswerContent.h"

#include "overlay/answer/AnswerText.h"
#include "overlay/answer/CodePanel.h"
#include "overlay/answer/InlineMarkup.h"
#include "overlay/common/MarkedTextRow.h"

#include "AnswerDocument.h"
#include "kit/ThemedLabel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int rowSpacing = 14;
constexpr int headingGap = 6;
constexpr int bodySize = 15;
constexpr int headingSize = 16;
constexpr int bulletBoxWidth = 12;
constexpr int numberSize = 12;
constexpr int numberBoxWidth = 18;

QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void openLink(const QString &link)
{
    // The text only ever holds http and https anchors; the check stays here
    // too, so nothing else can reach the desktop.
    const QUrl url(link, QUrl::StrictMode);
    if (InlineMarkup::isOpenable(url))
        QDesktopServices::openUrl(url);
}

QString markerText(const AnswerBlock &block)
{
    if (block.kind == AnswerBlock::Kind::bullet)
        return QStringLiteral("•");
    if (block.kind == AnswerBlock::Kind::numbered)
        return block.number + QStringLiteral(".");
    return {};
}

// Keeps the keyboard in a widget that changes parent.
class KeptFocus {
public:
    explicit KeptFocus(const QWidget *widget) : m_focus(QApplication::focusWidget())
    {
        if (m_focus && m_focus != widget && !widget->isAncestorOf(m_focus))
            m_focus = nullptr;
    }
    ~KeptFocus()
    {
        if (m_focus)
            m_focus->setFocus();
    }
    KeptFocus(const KeptFocus &) = delete;
    KeptFocus &operator=(const KeptFocus &) = delete;

private:
    QWidget *m_focus;
};

} // namespace

AnswerContent::AnswerContent(QWidget *parent)
    : QWidget(parent), m_settled(new QWidget(this)), m_settledColumn(new QVBoxLayout(m_settled))
{
    setObjectName(QStringLiteral("overlay.answer.content"));
    // Draws nothing of its own: a growing last row repaints itself, not
    // the rows above it.
    setAttribute(Qt::WA_StaticContents);
    // No alignment: an aligned layout takes its height from the rows' size
    // hints at their old width and squeezes a row that wraps to more lines
    // at the width it is then given. The turn keeps the content at its top.
    m_settledColumn->setContentsMargins(0, 0, 0, 0);
    m_settledColumn->setSpacing(rowSpacing);
    m_settled->setObjectName(QStringLiteral("overlay.answer.settled"));
    // Draws nothing of its own either: a row settling at its end repaints
    // itself, not the rows above.
    m_settled->setAttribute(Qt::WA_StaticContents);
    m_settled->hide();
}

void AnswerContent::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    const QList<AnswerBlock> blocks = m_parse.blocks(text);
    while (m_rows.size() > static_cast<std::size_t>(blocks.size())) {
        delete m_rows.back().widget;
        m_rows.pop_back();
    }
    // The last row grows alone: the rows before it are laid out once, as
    // each settles.
    if (!m_rows.empty() && m_rows.back().widget->parentWidget() == m_settled)
        unsettle(m_rows.back().widget);
    // New rows show once placed: shown first, they would flash at the top
    // of the answer, and repaint it, for the time of one layout.
    std::vector<QWidget *> newRows;
    bool newRow = false;
    // The blocks the parse kept are those the rows show.
    for (qsizetype i = std::min(m_parse.kept(), qsizetype(m_rows.size())); i < blocks.size(); ++i) {
        const AnswerBlock &block = blocks.at(i);
        const auto index = static_cast<std::size_t>(i);
        if (index == m_rows.size()) {
            if (!m_rows.empty())
                settle(m_rows.back().widget);
            m_rows.push_back(makeRow(block));
            m_rows.back().widget->setParent(this);
            newRows.push_back(m_rows.back().widget);
            newRow = true;
        } else if (m_rows[index].block == block) {
            continue;
        } else if (!sameShape(m_rows[index].block, block)) {
            Row replacement = makeRow(block);
            if (m_rows[index].widget->parentWidget() == m_settled) {
                delete m_settledColumn->replaceWidget(m_rows[index].widget, replacement.widget);
            } else {
                replacement.widget->setParent(this);
                newRows.push_back(replacement.widget);
            }
            newRow = true;
            delete m_rows[index].widget;
            m_rows[index] = replacement;
        }
        fill(m_rows[index], block, static_cast<int>(i));
    }
    // Placed before it shows, so that its column is laid out in its height.
    place();
    m_settled->setVisible(m_rows.size() > 1);
    for (QWidget *row : newRows)
        row->show();
    heightChanged();
    // A new block takes its place in the turn and the answer column at once,
    // as a widget shown in a layout does, not one posted layout at a time.
    if (newRow) {
        for (QWidget *up = parentWidget(); up && up->isVisible() && up->layout();
             up = up->parentWidget()) {
            up->layout()->activate();
            if (up->isWindow())
                break;
        }
    }
}

void AnswerContent::settle(QWidget *row)
{
    const KeptFocus focus(row);
    // Shown before the column takes it: showing a row lays its column out
    // at once, in the height the column had without it.
    row->setParent(m_settled);
    row->show();
    m_settledColumn->addWidget(row);
}

void AnswerContent::unsettle(QWidget *row)
{
    const KeptFocus focus(row);
    m_settledColumn->removeWidget(row);
    row->setParent(this);
    row->show();
}

int AnswerContent::heightForWidth(int width) const
{
    int height = 0;
    if (m_rows.size() > 1)
        height = m_settled->heightForWidth(width) + rowSpacing;
    if (!m_rows.empty())
        height += m_rows.back().widget->heightForWidth(width);
    return height;
}

QSize AnswerContent::sizeHint() const
{
    // The width it has once it has one: a layout asks for the height at the
    // hint's width too, and at any other width the last row lays its text
    // out again on every delta, and repaints.
    const QSize last = m_rows.empty() ? QSize() : m_rows.back().widget->sizeHint();
    return { width() > 0 ? width() : last.width(), heightForWidth(width()) };
}

QSize AnswerContent::minimumSizeHint() const
{
    return { 0, 0 };
}

void AnswerContent::place()
{
    // Each part takes its own height, whatever height the content was given
    // for the moment: a taller last row never squeezes the settled rows.
    int top = 0;
    if (m_rows.size() > 1) {
        const int height = m_settled->heightForWidth(width());
        m_settled->setGeometry(0, 0, width(), height);
        top = height + rowSpacing;
    }
    if (!m_rows.empty()) {
        QWidget *last = m_rows.back().widget;
        last->setGeometry(0, top, width(), last->heightForWidth(width()));
    }
}

bool AnswerContent::event(QEvent *event)
{
    // A row's content or the settled column changed its height.
    if (event->type() == QEvent::LayoutRequest) {
        place();
        heightChanged();
    }
    return QWidget::event(event);
}

void AnswerContent::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
    // The layout above may have taken a height it measured at this width
    // for an earlier text: it measures again.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

void AnswerContent::heightChanged()
{
    // A delta that ends on a line the answer already had leaves its height
    // as it was: the turn, the column and the scroll area above are not
    // laid out again for it.
    const QSize size(width(), width() > 0 ? heightForWidth(width()) : -1);
    if (size.height() >= 0 && size == m_told)
        return;
    m_told = size;
    updateGeometry();
}

QWidget *AnswerContent::row(int index) const
{
    return m_rows.at(static_cast<std::size_t>(index)).widget;
}

QWidget *AnswerContent::rowText(int index) const
{
    const Row &row = m_rows.at(static_cast<std::size_t>(index));
    return row.code ? static_cast<QWidget *>(row.code) : row.text;
}

bool AnswerContent::sameShape(const AnswerBlock &a, const AnswerBlock &b)
{
    const auto shape = [](AnswerBlock::Kind kind) {
        return kind == AnswerBlock::Kind::heading ? AnswerBlock::Kind::paragraph : kind;
    };
    return shape(a.kind) == shape(b.kind);
}

AnswerContent::Row AnswerContent::makeRow(const AnswerBlock &block)
{
    Row row { block };
    if (block.kind == AnswerBlock::Kind::code) {
        row.code = new CodePanel;
        row.widget = new MarkedTextRow(nullptr, row.code);
        return row;
    }
    if (block.kind == AnswerBlock::Kind::bullet || block.kind == AnswerBlock::Kind::numbered) {
        row.marker = new ThemedLabel(ThemedLabel::Role::accent);
        row.marker->setObjectName(QStringLiteral("overlay.answer.marker"));
        const QFont text = systemFont(bodySize);
        if (block.kind == AnswerBlock::Kind::bullet) {
            row.marker->setFont(text);
            row.marker->setFixedWidth(bulletBoxWidth);
            row.marker->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        } else {
            const QFont number = systemFont(numberSize, QFont::DemiBold);
            row.marker->setFont(number);
            row.marker->setMinimumWidth(numberBoxWidth);
            row.marker->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            // The smaller number sits on the first line's baseline.
            row.marker->setContentsMargins(
                0, QFontMetrics(text).ascent() - QFontMetrics(number).ascent(), 0, 0);
        }
    }
    row.text = new AnswerText;
    row.text->setObjectName(QStringLiteral("overlay.answer.text"));
    connect(row.text, &AnswerText::linkActivated, row.text, &openLink);
    row.widget = new MarkedTextRow(row.marker, row.text);
    return row;
}

void AnswerContent::fill(Row &row, const AnswerBlock &block, int index)
{
    row.block = block;
    if (row.code) {
        row.code->showText(block.text);
        row.widget->contentChanged();
        return;
    }
    if (row.marker)
        row.marker->showText(markerText(block));
    const bool heading = block.kind == AnswerBlock::Kind::heading;
    row.widget->setTopGap(heading && index > 0 ? headingGap : 0);
    row.text->showRuns(InlineMarkup::parse(block.text),
                       heading ? systemFont(headingSize, QFont::DemiBold) : systemFont(bodySize));
    row.widget->contentChanged();
}

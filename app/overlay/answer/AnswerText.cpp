#include "overlay/answer/AnswerText.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// The gap between wrapped lines of a block.
constexpr int lineGap = 5;
constexpr std::size_t rememberedHeights = 4;

// Read as the label it looks like: static text, named by what it says.
class AnswerTextAccessible final : public QAccessibleWidget {
public:
    explicit AnswerTextAccessible(AnswerText *text)
        : QAccessibleWidget(text, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const QString own = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && own.isEmpty())
            return static_cast<const AnswerText *>(widget())->text();
        return own;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }
};

QAccessibleInterface *answerTextFactory(const QString &, QObject *object)
{
    if (auto *text = qobject_cast<AnswerText *>(object))
        return new AnswerTextAccessible(text);
    return nullptr;
}

struct Move {
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation operation;
    QTextCursor::MoveMode mode;
};

// The keys that move the caret or stretch the selection, as in any text.
constexpr Move moves[] = {
    { QKeySequence::MoveToNextChar, QTextCursor::Right, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToPreviousChar, QTextCursor::Left, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToNextWord, QTextCursor::WordRight, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToPreviousWord, QTextCursor::WordLeft, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToNextLine, QTextCursor::Down, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToPreviousLine, QTextCursor::Up, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToStartOfLine, QTextCursor::StartOfLine, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToEndOfLine, QTextCursor::EndOfLine, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToStartOfDocument, QTextCursor::Start, QTextCursor::MoveAnchor },
    { QKeySequence::MoveToEndOfDocument, QTextCursor::End, QTextCursor::MoveAnchor },
    { QKeySequence::SelectNextChar, QTextCursor::Right, QTextCursor::KeepAnchor },
    { QKeySequence::SelectPreviousChar, QTextCursor::Left, QTextCursor::KeepAnchor },
    { QKeySequence::SelectNextWord, QTextCursor::WordRight, QTextCursor::KeepAnchor },
    { QKeySequence::SelectPreviousWord, QTextCursor::WordLeft, QTextCursor::KeepAnchor },
    { QKeySequence::SelectNextLine, QTextCursor::Down, QTextCursor::KeepAnchor },
    { QKeySequence::SelectPreviousLine, QTextCursor::Up, QTextCursor::KeepAnchor },
    { QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine, QTextCursor::KeepAnchor },
    { QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine, QTextCursor::KeepAnchor },
    { QKeySequence::SelectStartOfDocument, QTextCursor::Start, QTextCursor::KeepAnchor },
    { QKeySequence::SelectEndOfDocument, QTextCursor::End, QTextCursor::KeepAnchor },
};

const Move *moveFor(QKeyEvent *event)
{
    const auto found = std::find_if(std::begin(moves), std::end(moves),
                                    [&](const Move &move) { return event->matches(move.key); });
    return found == std::end(moves) ? nullptr : found;
}

bool handles(QKeyEvent *event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)
        || moveFor(event);
}

QString plainText(const QList<InlineRun> &runs)
{
    QString text;
    for (const InlineRun &run : runs)
        text += run.text;
    return text;
}

} // namespace

AnswerText::AnswerText(QWidget *parent)
    : QWidget(parent), m_document(new QTextDocument(this)), m_cursor(m_document)
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(answerTextFactory); });
    // The answer is never edited: nothing to undo.
    m_document->setUndoRedoEnabled(false);
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(font());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Taken by a click, as a selectable label is, and then moved with the keys.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    applyAlignment();
}

void AnswerText::showRuns(const QList<InlineRun> &runs, const QFont &font)
{
    if (this->font() != font)
        setFont(font);
    if (runs == m_runs)
        return;
    int changedFrom = 0;
    if (extendsShown(runs)) {
        changedFrom = lastLineTop();
        append(runs);
    } else {
        rebuild(runs);
    }
    m_runs = runs;
    contentChanged(changedFrom);
}

int AnswerText::lastLineTop() const
{
    // Text added at the end leaves the lines above the last as they were:
    // each broke before the last line began, at text the addition does not
    // reach. The last line may lose its last word to the next.
    if (drawsLines())
        return m_lines.lastLineTop();
    if (width() <= 0 || m_document->textWidth() != width())
        return 0;
    const QTextBlock block = m_document->lastBlock();
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return 0;
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    return static_cast<int>(std::floor(layout->position().y() + line.y()));
}

bool AnswerText::extendsShown(const QList<InlineRun> &runs) const
{
    if (m_runs.isEmpty() || runs.size() < m_runs.size())
        return false;
    const qsizetype last = m_runs.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        if (runs.at(i) != m_runs.at(i))
            return false;
    }
    return runs.at(last).style == m_runs.at(last).style
        && runs.at(last).text.startsWith(m_runs.at(last).text);
}

void AnswerText::append(const QList<InlineRun> &runs)
{
    const qsizetype last = m_runs.size() - 1;
    QList<InlineRun> added { { runs.at(last).text.sliced(m_runs.at(last).text.size()),
                               runs.at(last).style } };
    added.append(runs.sliced(last + 1));
    const bool continues = drawsLines();
    // The document's raw text holds a separator between blocks, which the
    // lines do not take.
    const bool byLine = mayLayOutByLine(plainText(added))
        && (continues || GrowingLines::takes(m_document->toRawText()));
    if (byLine)
        leaveDocumentUnlaid();
    QTextCursor end(m_document);
    // Moved inside the edit: a cursor moved outside one measures where it
    // stands on its line, shaping the whole line for nothing.
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    for (const InlineRun &run : added) {
        const QTextCharFormat runFormat = format(run.style);
        end.insertText(run.text, runFormat);
        if (byLine && continues)
            m_lines.append(run.text, runFormat);
    }
    end.endEditBlock();
    if (!byLine)
        m_lines.clear();
    else if (!continues)
        layOutLines(runs);
    else
        keepLinesIfTheyFit();
}

bool AnswerText::mayLayOutByLine(QStringView text) const
{
    // Anything that reads positions from the text (a caret, a selection, a
    // pointer over a link) takes them from the document's layout.
    return width() > 0 && !hasFocus() && !m_cursor.hasSelection() && !underMouse() && !m_overflows
        && GrowingLines::takes(text);
}

void AnswerText::leaveDocumentUnlaid()
{
    // A document with no page lays nothing out.
    if (!m_document->pageSize().isNull())
        m_document->setPageSize(QSizeF(0, 0));
}

void AnswerText::layOutLines(const QList<InlineRun> &runs)
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const InlineRun &run : runs) {
        if (run.text.isEmpty())
            continue;
        formats.append({ static_cast<int>(text.size()), static_cast<int>(run.text.size()),
                         format(run.style) });
        text += run.text;
    }
    m_lines.start(text, formats, m_document->defaultFont(), m_document->defaultTextOption(),
                  width(), lineGap);
    keepLinesIfTheyFit();
}

void AnswerText::keepLinesIfTheyFit()
{
    // A word wider than the row breaks where the document breaks it; the
    // document lays the row out from here on, until its text is shown anew.
    if (m_lines.fits())
        return;
    m_lines.clear();
    m_overflows = true;
}

bool AnswerText::drawsLines() const
{
    return m_lines.isActive() && m_lines.width() == width();
}

void AnswerText::rebuild(const QList<InlineRun> &runs)
{
    m_lines.clear();
    m_overflows = false;
    // A block rebuilt as it streams (markup closed at its end) keeps
    // growing: its lines are laid out once, and not the document too.
    const bool byLine = mayLayOutByLine(plainText(runs));
    if (byLine)
        leaveDocumentUnlaid();
    m_document->clear();
    m_cursor = QTextCursor(m_document);
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    QTextBlockFormat block;
    block.setLineHeight(lineGap, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    for (const InlineRun &run : runs)
        cursor.insertText(run.text, format(run.style));
    cursor.endEditBlock();
    if (byLine)
        layOutLines(runs);
}

QTextCharFormat AnswerText::format(const InlineStyle &style) const
{
    QTextCharFormat format;
    if (style.strong)
        format.setFontWeight(QFont::Bold);
    if (style.emphasis)
        format.setFontItalic(true);
    if (style.strikethrough)
        format.setFontStrikeOut(true);
    if (style.code) {
        format.setFontFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
        format.setFontFixedPitch(true);
    }
    if (InlineMarkup::isOpenable(style.link)) {
        format.setAnchor(true);
        format.setAnchorHref(style.link.toString(QUrl::FullyEncoded));
        format.setForeground(palette().link());
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    }
    return format;
}

QString AnswerText::text() const
{
    return m_document->toPlainText();
}

QString AnswerText::selectedText() const
{
    return m_cursor.selection().toPlainText();
}

void AnswerText::applyAlignment()
{
    // An English paragraph in a right-to-left panel still starts at the
    // panel's leading (right) edge, whatever direction its own text reads.
    QTextOption option = m_document->defaultTextOption();
    option.setAlignment((layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
                        | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WordWrap);
    m_document->setDefaultTextOption(option);
}

void AnswerText::layOutAt(int width) const
{
    if (m_document->textWidth() != width || m_document->pageSize().isNull())
        m_document->setTextWidth(width);
}

int AnswerText::heightForWidth(int width) const
{
    if (const auto known = m_heights.find(width); known != m_heights.end())
        return known->second;
    int height = 0;
    if (m_lines.isActive() && m_lines.width() == width) {
        height = m_lines.height();
    } else {
        layOutAt(width);
        height = static_cast<int>(std::ceil(m_document->size().height()));
    }
    if (m_heights.size() >= rememberedHeights)
        m_heights.clear();
    m_heights.emplace(width, height);
    return height;
}

QSize AnswerText::sizeHint() const
{
    // Its own width once it has one: asking lays nothing out again.
    if (this->width() > 0)
        return { this->width(), heightForWidth(this->width()) };
    // Without one, the width its text takes on one line: a document left
    // unlaid while its lines were drawn knows none.
    if (m_document->pageSize().isNull())
        m_document->setTextWidth(-1);
    const int width = static_cast<int>(std::ceil(m_document->idealWidth()));
    return { width, heightForWidth(width) };
}

QSize AnswerText::minimumSizeHint() const
{
    return { 0, 0 };
}

void AnswerText::contentChanged(int changedFrom)
{
    // Most deltas end on a line the row already had: the row above is told
    // of a new height only when there is one.
    const int width = this->width();
    const auto before = m_heights.find(width);
    const std::optional<int> height
        = before == m_heights.end() ? std::nullopt : std::optional(before->second);
    m_heights.clear();
    if (width <= 0 || !height || heightForWidth(width) != *height)
        updateGeometry();
    // A row grown below the view is drawn when it scrolls in. In the
    // translucent panel each pixel repainted repaints the glass under it:
    // a row that grew at its end repaints from its last line down.
    if (!visibleRegion().isEmpty())
        update(0, changedFrom, this->width(), this->height() - changedFrom);
    if (QAccessible::isActive() && accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void AnswerText::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (drawsLines() && !hasFocus() && !m_cursor.hasSelection()) {
        painter.setClipRect(event->rect());
        painter.setPen(palette().color(foregroundRole()));
        m_lines.draw(painter, event->rect());
        return;
    }
    layOutAt(width());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(event->rect());
    // The caret shows where the keys would move the selection from.
    if (hasFocus())
        context.cursorPosition = m_cursor.position();
    if (m_cursor.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_cursor;
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    painter.setClipRect(event->rect());
    m_document->documentLayout()->draw(&painter, context);
}

int AnswerText::positionAt(const QPointF &point) const
{
    layOutAt(width());
    return std::max(0, m_document->documentLayout()->hitTest(point, Qt::FuzzyHit));
}

void AnswerText::select(const QTextCursor &cursor)
{
    if (cursor.position() == m_cursor.position() && cursor.anchor() == m_cursor.anchor())
        return;
    m_cursor = cursor;
    update();
}

void AnswerText::offerSelection() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (m_cursor.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void AnswerText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    layOutAt(width());
    m_pressedLink = m_document->documentLayout()->anchorAt(event->position());
    QTextCursor cursor = m_cursor;
    cursor.setPosition(positionAt(event->position()),
                       event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                              : QTextCursor::MoveAnchor);
    select(cursor);
}

void AnswerText::mouseMoveEvent(QMouseEvent *event)
{
    layOutAt(width());
    const Qt::CursorShape shape
        = m_document->documentLayout()->anchorAt(event->position()).isEmpty()
        ? Qt::IBeamCursor
        : Qt::PointingHandCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    QTextCursor cursor = m_cursor;
    cursor.setPosition(positionAt(event->position()), QTextCursor::KeepAnchor);
    select(cursor);
}

void AnswerText::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    offerSelection();
    layOutAt(width());
    const QString link = std::exchange(m_pressedLink, QString());
    // A press and release on the same link, with nothing selected between.
    if (!link.isEmpty() && !m_cursor.hasSelection()
        && m_document->documentLayout()->anchorAt(event->position()) == link)
        emit linkActivated(link);
}

void AnswerText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QTextCursor cursor = m_cursor;
    cursor.setPosition(positionAt(event->position()));
    cursor.select(QTextCursor::WordUnderCursor);
    select(cursor);
    offerSelection();
}

bool AnswerText::event(QEvent *event)
{
    // The keys it handles are its own while it holds the focus, before any
    // shortcut of the window takes them.
    if (event->type() == QEvent::ShortcutOverride && handles(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void AnswerText::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    if (const Move *move = moveFor(event)) {
        layOutAt(width());
        QTextCursor cursor = m_cursor;
        cursor.movePosition(move->operation, move->mode);
        select(cursor);
        if (move->mode == QTextCursor::KeepAnchor)
            offerSelection();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AnswerText::copy() const
{
    if (m_cursor.hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void AnswerText::selectAll()
{
    QTextCursor cursor(m_document);
    cursor.select(QTextCursor::Document);
    select(cursor);
    offerSelection();
}

// Popped up rather than run, so the panel's stream and keys go on meanwhile.
void AnswerText::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menu->addAction(QStringLiteral("Copy"), this, &AnswerText::copy);
    copyAction->setEnabled(m_cursor.hasSelection());
    menu->addAction(QStringLiteral("Select All"), this, &AnswerText::selectAll);
    menu->popup(event->globalPos());
}

void AnswerText::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void AnswerText::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void AnswerText::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        m_document->setDefaultFont(font());
        m_lines.clear();
        contentChanged(0);
        break;
    case QEvent::LayoutDirectionChange:
        applyAlignment();
        m_lines.clear();
        update();
        break;
    case QEvent::PaletteChange:
        // The links take the new scheme's colour.
        if (std::any_of(m_runs.cbegin(), m_runs.cend(),
                        [](const InlineRun &run) { return !run.style.link.isEmpty(); })) {
            rebuild(m_runs);
            update();
        }
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

/*
 * Shows an answer as a column of row widgets, one for each block parsed from the text, and updates
 * them in place when the text changes. setText parses the whole text again and then keeps, refills
 * or replaces the row at each index; makeRow builds a row's widgets without content and fill puts
 * the content in. Each row remembers the block it shows, which is what the next text is compared
 * with. m_rows and the column must keep the same order.
 */
#include "AnswerContent.h"

#include "CodePanel.h"
#include "InlineMarkup.h"
#include "MarkedTextRow.h"

#include "AnswerDocument.h"
#include "kit/ThemedLabel.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int rowSpacing = 14;
// Comes on top of the row spacing: a heading below another row stands 14 + 6 = 20 pixels from it.
constexpr int headingGap = 6;
constexpr int bodySize = 15;
constexpr int headingSize = 16;
constexpr int bulletBoxWidth = 12;
constexpr int numberSize = 12;
constexpr int numberBoxWidth = 18;
constexpr int lineGap = 5;

// Sized in pixels and not points, so the screen's DPI setting does not change it. The family stays
// the application's default.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void openLink(const QString &link)
{
    // The label only ever holds http and https anchors; the check stays here
    // too, so nothing else can reach the desktop.
    const QUrl url(link, QUrl::StrictMode);
    if (InlineMarkup::isOpenable(url))
        QDesktopServices::openUrl(url);
}

// An English paragraph in a right-to-left panel still starts at the
// panel's leading (right) edge, whatever direction its own text reads.
Qt::Alignment leadingEdge(Qt::LayoutDirection direction)
{
    // AlignAbsolute stops Qt from mirroring the flag again: without it, AlignRight in a
    // right-to-left label would end up on the left.
    return (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
        | Qt::AlignTop;
}

QString markerText(const AnswerBlock &block)
{
    if (block.kind == AnswerBlock::Kind::bullet)
        return QStringLiteral("•");
    if (block.kind == AnswerBlock::Kind::numbered)
        return block.number + QStringLiteral(".");
    return {};
}

} // namespace

AnswerContent::AnswerContent(QWidget *parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("overlay.answer.content"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(rowSpacing);
    // No alignment: an aligned layout takes its height from the rows' size
    // hints at their old width and squeezes a row that wraps to more lines
    // at the width it is then given. The turn keeps the column at its top.
}

void AnswerContent::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    const QList<AnswerBlock> blocks = AnswerDocument::blocks(text);
    // Drops surplus rows from the end: with five rows and three blocks, the rows at 4 and 3 go.
    // Deleting a widget also takes it out of the layout.
    while (m_rows.size() > static_cast<std::size_t>(blocks.size())) {
        delete m_rows.back().widget;
        m_rows.pop_back();
    }
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const AnswerBlock &block = blocks.at(i);
        const auto index = static_cast<std::size_t>(i);
        // The index can equal the number of rows but not pass it, since each such pass appends
        // exactly one.
        if (index == m_rows.size()) {
            m_rows.push_back(makeRow(block));
            m_column->addWidget(m_rows.back().widget);
        } else if (m_rows[index].block == block) {
            // A row whose block is unchanged is not touched, so it keeps its layout and any
            // selection the user made in it.
            continue;
        } else if (!sameShape(m_rows[index].block, block)) {
            Row replacement = makeRow(block);
            // replaceWidget puts the new widget in the old one's place and returns the old layout
            // item, which the caller then owns. The item does not own its widget, so the two are
            // deleted separately.
            delete m_column->replaceWidget(m_rows[index].widget, replacement.widget);
            delete m_rows[index].widget;
            m_rows[index] = replacement;
        }
        // Reached by new, replaced and changed rows alike, because makeRow leaves the content out.
        fill(m_rows[index], block, static_cast<int>(i));
    }
}

QWidget *AnswerContent::row(int index) const
{
    // at() throws for an index past the end; a negative one becomes a huge unsigned number and
    // throws as well.
    return m_rows.at(static_cast<std::size_t>(index)).widget;
}

QWidget *AnswerContent::rowText(int index) const
{
    const Row &row = m_rows.at(static_cast<std::size_t>(index));
    // A row has either a code panel or a label. The cast gives both branches one pointer type.
    return row.code ? static_cast<QWidget *>(row.code) : row.text;
}

bool AnswerContent::sameShape(const AnswerBlock &a, const AnswerBlock &b)
{
    const auto shape = [](AnswerBlock::Kind kind) {
        // A heading and a paragraph use the same widgets and differ only in font and gap, which
        // fill sets each time, so one can become the other without a rebuild. Bullets and numbers
        // differ in marker settings made only in makeRow.
        return kind == AnswerBlock::Kind::heading ? AnswerBlock::Kind::paragraph : kind;
    };
    return shape(a.kind) == shape(b.kind);
}

AnswerContent::Row AnswerContent::makeRow(const AnswerBlock &block)
{
    // Pointers not set below stay null, and fill, rowText and changeEvent tell the kinds of row
    // apart by that.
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
            // A minimum and not a fixed width, so that a longer number can widen its box.
            row.marker->setMinimumWidth(numberBoxWidth);
            row.marker->setAlignment(Qt::AlignLeading | Qt::AlignTop);
            // The smaller number sits on the first line's baseline.
            row.marker->setContentsMargins(
                0, QFontMetrics(text).ascent() - QFontMetrics(number).ascent(), 0, 0);
        }
    }
    row.text = new QLabel;
    row.text->setObjectName(QStringLiteral("overlay.answer.text"));
    row.text->setTextFormat(Qt::RichText);
    row.text->setWordWrap(true);
    row.text->setAlignment(leadingEdge(layoutDirection()));
    // Keeps the label from opening links by itself; a click is emitted as linkActivated instead
    // and has to pass the check in openLink.
    row.text->setOpenExternalLinks(false);
    row.text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                      | Qt::LinksAccessibleByMouse);
    connect(row.text, &QLabel::linkActivated, row.text, &openLink);
    row.widget = new MarkedTextRow(row.marker, row.text);
    return row;
}

void AnswerContent::fill(Row &row, const AnswerBlock &block, int index)
{
    // Stored even when only the kind changed, or the next setText would compare with an outdated
    // block.
    row.block = block;
    if (row.code) {
        row.code->showText(block.text);
        row.widget->contentChanged();
        return;
    }
    if (row.marker)
        row.marker->showText(markerText(block));
    const bool heading = block.kind == AnswerBlock::Kind::heading;
    // Zero is set explicitly because this row may have shown a heading before. The first row gets
    // no gap, so the text starts at the top.
    row.widget->setTopGap(heading && index > 0 ? headingGap : 0);
    const QFont font = heading ? systemFont(headingSize, QFont::DemiBold) : systemFont(bodySize);
    if (row.text->font() != font)
        row.text->setFont(font);
    // The line gap sits on the block that holds the text: the one way a
    // label spaces its lines.
    const QString html
        = QStringLiteral("<div style=\"-qt-line-height-type:line-distance; line-height:%1px\">")
              .arg(lineGap)
        + InlineMarkup::html(InlineMarkup::parse(block.text)) + QStringLiteral("</div>");
    if (row.text->text() != html)
        row.text->setText(html);
    // The row cannot notice new content by itself, and its height depends on it.
    row.widget->contentChanged();
}

void AnswerContent::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange) {
        for (const Row &row : m_rows) {
            // The alignment is absolute and does not follow the direction by itself, so it is
            // worked out again. Code rows have no label and are passed over.
            if (row.text)
                row.text->setAlignment(leadingEdge(layoutDirection()));
        }
    }
    QWidget::changeEvent(event);
}

/*
 * Lays an optional marker beside a text widget and reports the height the pair needs at a given
 * width. Measuring and placing share markerSize and textWidth, so the text gets the width it was
 * measured for. Heights are cached by width, and the cache knows nothing of the children's
 * content: whoever changes that must call contentChanged.
 */
#include "AnswerRow.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace {

constexpr int markerSpacing = 10;
// The width a row asks for before it is given one.
constexpr int preferredWidth = 360;
constexpr std::size_t remembered = 4;

} // namespace

AnswerRow::AnswerRow(QWidget *marker, QWidget *text, QWidget *parent)
    : QWidget(parent), m_marker(marker), m_text(text)
{
    // The marker may be null, the text may not. Both become children of the row, which then owns
    // them.
    if (m_marker)
        m_marker->setParent(this);
    m_text->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the parent's layout would not ask for heightForWidth and would use the
    // size hint alone.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AnswerRow::setTopGap(int gap)
{
    if (gap == m_topGap)
        return;
    m_topGap = gap;
    contentChanged();
}

void AnswerRow::contentChanged()
{
    // Cleared before updateGeometry, so that the layout's next question is not answered with an
    // old height.
    m_heights.clear();
    updateGeometry();
    place();
}

QSize AnswerRow::markerSize() const
{
    // A widget's size hint does not heed its own limits, so they are applied here: a marker fixed
    // at 12 pixels counts as 12 whatever its hint. Callers make sure there is a marker.
    return m_marker->sizeHint()
        .expandedTo(m_marker->minimumSize())
        .boundedTo(m_marker->maximumSize());
}

int AnswerRow::textWidth(int width) const
{
    if (!m_marker)
        return width;
    // At width 200 a 12-pixel marker leaves 200 - 12 - 10 = 178. A row too narrow for its marker
    // gives zero, not a negative width.
    return std::max(0, width - markerSize().width() - markerSpacing);
}

int AnswerRow::heightForWidth(int width) const
{
    if (const auto known = m_heights.find(width); known != m_heights.end())
        return known->second;
    const int textHeight = m_text->hasHeightForWidth() ? m_text->heightForWidth(textWidth(width))
                                                       : m_text->sizeHint().height();
    const int markerHeight = m_marker ? markerSize().height() : 0;
    // The taller child decides: a gap of 6, text of 40 and a marker of 18 give 46.
    const int height = m_topGap + std::max(textHeight, markerHeight);
    // The fifth different width empties the whole cache, which keeps it small while the panel is
    // being resized.
    if (m_heights.size() >= remembered)
        m_heights.clear();
    m_heights.emplace(width, height);
    return height;
}

QSize AnswerRow::sizeHint() const
{
    // The height belongs to the current width once there is one, though the width asked for stays
    // the preferred one.
    const int width = this->width() > 0 ? this->width() : preferredWidth;
    return { preferredWidth, heightForWidth(width) };
}

QSize AnswerRow::minimumSizeHint() const
{
    return { 0, 0 };
}

void AnswerRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void AnswerRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

void AnswerRow::place()
{
    // Laid out left to right, then mirrored for a right-to-left panel.
    int x = 0;
    if (m_marker) {
        const QSize marker = markerSize();
        // In a right-to-left row 200 wide, a 12-pixel marker moves from x 0 to x 188, and the text
        // from x 22 to x 0.
        m_marker->setGeometry(QStyle::visualRect(
            layoutDirection(), rect(), QRect(0, m_topGap, marker.width(), marker.height())));
        x = marker.width() + markerSpacing;
    }
    const QRect text(x, m_topGap, textWidth(width()), std::max(0, height() - m_topGap));
    m_text->setGeometry(QStyle::visualRect(layoutDirection(), rect(), text));
}

#include "overlay/common/MarkedTextRow.h"

#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace {

// The width a row asks for before it is given one.
constexpr int preferredWidth = 360;
constexpr std::size_t remembered = 4;

} // namespace

MarkedTextRow::MarkedTextRow(QWidget *marker, QWidget *text, int markerSpacing, QWidget *parent)
    : QWidget(parent), m_marker(marker), m_text(text), m_markerSpacing(markerSpacing)
{
    if (m_marker)
        m_marker->setParent(this);
    m_text->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MarkedTextRow::setTopGap(int gap)
{
    if (gap == m_topGap)
        return;
    m_topGap = gap;
    contentChanged();
}

void MarkedTextRow::contentChanged()
{
    // Most changes of a growing text leave the row as tall as it was: the
    // layout above is told only of a new height, as each telling costs it
    // a pass of the event loop to lay the rows out again unchanged.
    const int width = this->width();
    const auto before = m_heights.find(width);
    const bool known = width > 0 && before != m_heights.end();
    const int height = known ? before->second : 0;
    m_heights.clear();
    if (!known || heightForWidth(width) != height)
        updateGeometry();
    place();
}

QSize MarkedTextRow::markerSize() const
{
    return m_marker->sizeHint()
        .expandedTo(m_marker->minimumSize())
        .boundedTo(m_marker->maximumSize());
}

int MarkedTextRow::textWidth(int width) const
{
    if (!m_marker)
        return width;
    return std::max(0, width - markerSize().width() - m_markerSpacing);
}

int MarkedTextRow::heightForWidth(int width) const
{
    if (const auto known = m_heights.find(width); known != m_heights.end())
        return known->second;
    const int textHeight = m_text->hasHeightForWidth() ? m_text->heightForWidth(textWidth(width))
                                                       : m_text->sizeHint().height();
    const int markerHeight = m_marker ? markerSize().height() : 0;
    const int height = m_topGap + std::max(textHeight, markerHeight);
    if (m_heights.size() >= remembered)
        m_heights.clear();
    m_heights.emplace(width, height);
    return height;
}

QSize MarkedTextRow::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : preferredWidth;
    return { preferredWidth, heightForWidth(width) };
}

QSize MarkedTextRow::minimumSizeHint() const
{
    return { 0, 0 };
}

void MarkedTextRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void MarkedTextRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

void MarkedTextRow::place()
{
    // Laid out left to right, then mirrored for a right-to-left panel.
    int x = 0;
    if (m_marker) {
        const QSize marker = markerSize();
        m_marker->setGeometry(QStyle::visualRect(
            layoutDirection(), rect(), QRect(0, m_topGap, marker.width(), marker.height())));
        x = marker.width() + m_markerSpacing;
    }
    const QRect text(x, m_topGap, textWidth(width()), std::max(0, height() - m_topGap));
    m_text->setGeometry(QStyle::visualRect(layoutDirection(), rect(), text));
}

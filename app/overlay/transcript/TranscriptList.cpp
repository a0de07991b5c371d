#include "overlay/transcript/TranscriptList.h"

#include <QEvent>

namespace {

// The width the list asks for before it is given one.
constexpr int preferredWidth = 360;

int lineHeight(const QWidget *line, int width)
{
    return line->hasHeightForWidth() ? line->heightForWidth(width) : line->sizeHint().height();
}

// Gives each line that takes room its place at `width`, top to bottom, one
// gap apart; returns the height they take.
template<typename Visit>
int stack(const std::vector<QWidget *> &lines, int width, const Visit &visit)
{
    int y = 0;
    bool first = true;
    for (QWidget *line : lines) {
        if (line->isHidden())
            continue;
        if (!first)
            y += TranscriptList::spacing;
        first = false;
        // The lines fill the width: each places its own content by the
        // direction it reads in.
        const QRect placed(0, y, width, lineHeight(line, width));
        visit(line, placed);
        y += placed.height();
    }
    return y;
}

} // namespace

TranscriptList::TranscriptList(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TranscriptList::setLines(std::vector<QWidget *> lines)
{
    for (QWidget *line : lines) {
        if (line->parentWidget() == this)
            continue;
        line->setParent(this);
        if (!line->testAttribute(Qt::WA_WState_ExplicitShowHide))
            line->show();
    }
    m_lines = std::move(lines);
    place();
}

void TranscriptList::place()
{
    const int width = this->width();
    const int height = stack(m_lines, width, [](QWidget *line, const QRect &placed) {
        if (line->geometry() != placed)
            line->setGeometry(placed);
    });
    const bool changed = width != m_placedWidth || height != m_placedHeight;
    m_placedWidth = width;
    m_placedHeight = height;
    // What holds the list sizes it to its height.
    if (changed)
        updateGeometry();
}

int TranscriptList::heightForWidth(int width) const
{
    if (width == m_placedWidth)
        return m_placedHeight;
    return stack(m_lines, width, [](QWidget *, const QRect &) {});
}

QSize TranscriptList::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : preferredWidth;
    return { width, heightForWidth(width) };
}

QSize TranscriptList::minimumSizeHint() const
{
    return { 0, 0 };
}

bool TranscriptList::event(QEvent *event)
{
    // A line whose content or visibility changed asks its parent to lay out again.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void TranscriptList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

#include "overlay/answer/ActivityBar.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The distance after which the stripes repeat.
constexpr int period = 22;

// The Fusion style's indeterminate bar, groove and contents, with its
// stripes `offset` pixels from their start. It draws the same in both
// layout directions.
void drawBar(QPainter &painter, const QRect &rect, const QPalette &palette, int offset)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor outline = palette.window().color().darker(140);
    painter.save();
    painter.translate(0.5, 0.5);
    painter.setPen(QColor(0, 0, 0, 16));
    painter.drawLine(rect.topLeft() - QPoint(0, 1), rect.topRight() - QPoint(0, 1));
    painter.setBrush(palette.base());
    painter.setPen(outline);
    painter.drawRoundedRect(rect.adjusted(0, 0, -1, -1), 2, 2);
    painter.setPen(QColor(0, 0, 0, 18));
    painter.drawLine(QPoint(rect.left() + 1, rect.top() + 1),
                     QPoint(rect.right() - 1, rect.top() + 1));
    painter.restore();

    painter.translate(0.5, 0.5);
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor highlightedOutline = highlight.darker(140);
    const QColor fillOutline
        = qGray(outline.rgb()) > qGray(highlightedOutline.rgb()) ? highlightedOutline : outline;
    const QRect bar(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    QColor lighter = highlight.lighter(120);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, lighter);
    gradient.setColorAt(1, highlight);
    painter.setPen(fillOutline);
    painter.setBrush(gradient);
    painter.drawRoundedRect(bar, 2, 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QColor(255, 255, 255, 50));
    painter.drawRoundedRect(bar.adjusted(1, 1, -1, -1), 1, 1);
    lighter.setAlpha(120);
    painter.setPen(QPen(lighter, 9.0));
    painter.setClipRect(bar.adjusted(1, 1, -1, -1));
    for (int x = bar.left() - rect.height(); x < rect.right(); x += period)
        painter.drawLine(x + offset, bar.bottom() + 1, x + rect.height() + offset, bar.top() - 2);
}

} // namespace

ActivityBar::ActivityBar(bool reduceMotion, QWidget *parent)
    : QProgressBar(parent), m_reduceMotion(reduceMotion)
{
    setRange(0, 0);
    setTextVisible(false);
}

ActivityBar::~ActivityBar()
{
    stop();
    m_ownClock.endWaits();
}

void ActivityBar::setClock(Clock &clock)
{
    const bool running = isVisible();
    stop();
    m_clock = &clock;
    if (running)
        start();
}

int ActivityBar::offset() const
{
    if (m_reduceMotion)
        return 0;
    // A step falls due half a frame before the motion wakes for it: a paint
    // of the panel in that half takes it along, and the wake finds nothing
    // left to do.
    const double steps = std::floor((m_clock->uptime() - m_origin) / frame + 0.5);
    return static_cast<int>(std::fmod(steps * stride, period));
}

void ActivityBar::start()
{
    if (m_reduceMotion)
        return;
    m_origin = m_clock->uptime();
    m_window = window();
    m_window->installEventFilter(this);
    move(QPointer<ActivityBar>(this), ++m_generation, m_clock);
    // A motion started again starts from the beginning.
    takeStep();
}

void ActivityBar::stop()
{
    ++m_generation;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
}

QCoro::Task<> ActivityBar::move(QPointer<ActivityBar> bar, quint64 generation, Clock *clock)
{
    double tick = 0;
    while (bar && bar->m_generation == generation) {
        // The next wake in the bar's rhythm that is still ahead; a late wake
        // skips the ones it missed.
        const double elapsed = clock->uptime() - bar->m_origin;
        tick = std::max(tick + 1, std::floor(elapsed / frame) + 1);
        co_await clock->sleep(bar->m_origin + tick * frame - clock->uptime());
        if (bar && bar->m_generation == generation)
            bar->takeStep();
    }
}

void ActivityBar::takeStep()
{
    if (offset() != m_painted)
        update();
}

bool ActivityBar::eventFilter(QObject *watched, QEvent *event)
{
    // The window is about to paint what changed: a due step joins it.
    if (watched == m_window && event->type() == QEvent::UpdateRequest)
        takeStep();
    return QProgressBar::eventFilter(watched, event);
}

void ActivityBar::showEvent(QShowEvent *event)
{
    QProgressBar::showEvent(event);
    start();
}

void ActivityBar::hideEvent(QHideEvent *event)
{
    stop();
    QProgressBar::hideEvent(event);
}

void ActivityBar::paintEvent(QPaintEvent *)
{
    m_painted = offset();
    QPainter painter(this);
    drawBar(painter, rect(), palette(), m_painted);
}

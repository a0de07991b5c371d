/*
 * Stacks the composer, the answer page's window and the toolbar in one column and clips the whole
 * to a rounded shape. sync fills the sections and setExpansion sets the height of the middle
 * window; each stores its own value and ends in showPage, which weighs the two together. The order
 * of the two calls therefore does not matter for whether the page shows.
 */
#include "guide/rehearsal/DemoReplica.h"

#include "guide/rehearsal/DemoAnswerPage.h"
#include "guide/rehearsal/DemoComposer.h"
#include "guide/rehearsal/DemoToolbar.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A child of its own because a widget's own painting lies beneath its children, where the sections
// would cover the line.
class ReplicaEdge : public QWidget {
public:
    explicit ReplicaEdge(QWidget *parent) : QWidget(parent)
    {
        // It covers the whole replica, so without this it would take the clicks meant for the
        // composer and the toolbar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath edge;
        edge.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), DemoReplica::radius,
                            DemoReplica::radius);
        QColor line(Qt::white);
        line.setAlphaF(0.18);
        painter.setPen(QPen(line, 1));
        painter.drawPath(edge);
    }
};

// A window onto the answer page: as high as the page is open, the page at
// its full height behind it.
class PageWindow : public QWidget {
public:
    explicit PageWindow(QWidget *parent) : QWidget(parent) { }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Only the width follows the window. The page keeps its own height, so a lower window cuts
        // it off at the bottom instead of squeezing it.
        for (QWidget *page : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            page->setGeometry(0, 0, width(), page->height());
    }
};

} // namespace

DemoReplica::DemoReplica(QWidget *parent)
    : QWidget(parent), m_sections(new QVBoxLayout(this)), m_composer(new DemoComposer(this)),
      m_pageWindow(new PageWindow(this)), m_answerPage(new DemoAnswerPage(m_pageWindow)),
      m_toolbar(new DemoToolbar(this)), m_edge(new ReplicaEdge(this))
{
    setObjectName(QStringLiteral("guide.replica"));
    m_sections->setContentsMargins(0, 0, 0, 0);
    m_sections->setSpacing(0);
    m_sections->addWidget(m_composer);
    m_pageWindow->setFixedHeight(0);
    m_pageWindow->hide();
    m_sections->addWidget(m_pageWindow);
    m_sections->addWidget(m_toolbar);
}

void DemoReplica::sync(const DemoComposerState &composer, const GuideFields &fields, int step,
                       bool expanded, const Translate &t)
{
    m_composer->sync(composer, fields.question, fields.composerFocused);
    // A closing page is not synced, so it keeps its last content while it shrinks.
    if (expanded)
        m_answerPage->sync(fields, step, t);
    m_expanded = expanded;
    showPage();
}

void DemoReplica::setExpansion(double expansion)
{
    m_expansion = std::clamp(expansion, 0.0, 1.0);
    m_pageWindow->setFixedHeight(
        static_cast<int>(std::lround(m_expansion * DemoAnswerPage::pageHeight)));
    showPage();
}

void DemoReplica::showPage()
{
    // On opening, m_expanded shows the window while the expansion is still 0; on closing, the
    // expansion keeps it up until it reaches 0.
    m_pageWindow->setVisible(m_expanded || m_expansion > 0);
}

void DemoReplica::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The sections paint their own backgrounds inside the rounded shape.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    // The mask does not scale with the widget, so it is built anew for each size.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    m_edge->setGeometry(rect());
    m_edge->raise();
}

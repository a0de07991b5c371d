/*
 * Stacks two pages, the permission scene and the demo, and lays a one-line caption over whichever
 * is current. sync() picks the page from the step, while syncDemo() feeds the demo and the
 * caption, so a full refresh needs both. The caption is a child outside the stacked layout: it is
 * placed by hand on resize and has to be raised above the page again.
 */
#include "guide/GuideStage.h"

#include "guide/common/GuideLabel.h"
#include "guide/rehearsal/DemoReplica.h"
#include "guide/rehearsal/DemoStage.h"
#include "guide/setup/PermissionScene.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

GuideStage::GuideStage(bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_permission(new PermissionScene(reduceMotion)),
      m_permissionPage(new QWidget(this)), m_demo(new DemoStage(reduceMotion, this)),
      m_caption(new GuideLabel(10, QFont::Normal, 0.42, this)), m_pages(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("guide.stage"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The scene stands in the middle of the stage, at most 520 wide.
    auto *centring = new QVBoxLayout(m_permissionPage);
    centring->setContentsMargins(40, 28, 40, 28);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_permission->setParent(m_permissionPage);
    m_permission->setMaximumWidth(520);
    // Stretch 10 between two of 1 gives the scene about ten twelfths of the row, so 600 of room
    // makes it about 500 wide; past the 520 limit the sides take the rest.
    row->addWidget(m_permission, 10);
    row->addStretch(1);
    centring->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);
    m_caption->setObjectName(QStringLiteral("guide.caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pages->addWidget(m_permissionPage);
    m_pages->addWidget(m_demo);
}

void GuideStage::sync(int step, const QList<PermissionCardState> &cards, const QString &heading,
                      const QString &closing)
{
    if (step == 1)
        m_permission->sync(cards, heading, closing);
    // The stacked layout raises the page it switches to, which would cover the caption until
    // syncDemo() raises it again.
    m_pages->setCurrentWidget(step == 1 ? m_permissionPage : static_cast<QWidget *>(m_demo));
}

DemoToolbar *GuideStage::toolbar() const
{
    return m_demo->replica()->toolbar();
}

void GuideStage::syncDemo(int step, QSizeF offset, bool expanded, const QString &caption)
{
    m_demo->sync(step, offset, expanded);
    m_caption->showText(caption);
    m_caption->raise();
}

void GuideStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // One line, 24 above the bottom edge, over every page.
    const int line = m_caption->sizeHint().height();
    // A stage 600 high with a line of 14 puts the caption's top at 562.
    m_caption->setGeometry(0, height() - 24 - line, width(), line);
    m_caption->raise();
}

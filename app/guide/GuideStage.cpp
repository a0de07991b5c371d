#include "GuideStage.h"

#include "DemoToolbar.h"
#include "PermissionScene.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

GuideStage::GuideStage(bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_permission(new PermissionScene(reduceMotion)),
      m_permissionPage(new QWidget(this)), m_demo(new QWidget(this)),
      m_toolbar(new DemoToolbar(m_demo)), m_pages(new QStackedLayout(this))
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
    row->addWidget(m_permission, 10);
    row->addStretch(1);
    centring->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);
    // The rehearsal panel, 64 narrower than the stage; its composer and
    // pages stand above the toolbar.
    m_demo->setObjectName(QStringLiteral("guide.stage.demo"));
    auto *demo = new QVBoxLayout(m_demo);
    demo->setContentsMargins(32, 28, 32, 28);
    demo->addStretch(1);
    demo->addWidget(m_toolbar);
    demo->addStretch(1);
    m_pages->addWidget(m_permissionPage);
    m_pages->addWidget(m_demo);
}

void GuideStage::sync(int step, const QList<PermissionCardState> &cards, const QString &heading,
                      const QString &closing)
{
    if (step == 1)
        m_permission->sync(cards, heading, closing);
    m_pages->setCurrentWidget(step == 1 ? m_permissionPage : m_demo);
}

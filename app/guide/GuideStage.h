#pragma once

#include "PermissionState.h"

#include <QWidget>

class DemoToolbar;
class PermissionScene;
class QStackedLayout;

// The guide's right-hand region: the setup cards on step 1, the rehearsal
// of the assistant on the other steps.
class GuideStage : public QWidget {
    Q_OBJECT

public:
    GuideStage(bool reduceMotion, QWidget *parent = nullptr);

    PermissionScene *permissionScene() const { return m_permission; }
    DemoToolbar *toolbar() const { return m_toolbar; }
    void sync(int step, const QList<PermissionCardState> &cards, const QString &heading,
              const QString &closing);

private:
    PermissionScene *m_permission;
    QWidget *m_permissionPage;
    QWidget *m_demo;
    DemoToolbar *m_toolbar;
    QStackedLayout *m_pages;
};

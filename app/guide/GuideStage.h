#pragma once

#include "guide/setup/PermissionState.h"

#include <QSizeF>
#include <QWidget>

class DemoStage;
class DemoToolbar;
class GuideLabel;
class PermissionScene;
class QStackedLayout;

// The guide's right-hand region: the setup cards on step 1, the rehearsal
// of the assistant on the other steps.
class GuideStage : public QWidget {
    Q_OBJECT

public:
    GuideStage(bool reduceMotion, QWidget *parent = nullptr);

    PermissionScene *permissionScene() const { return m_permission; }
    DemoToolbar *toolbar() const;
    DemoStage *demo() const { return m_demo; }
    void sync(int step, const QList<PermissionCardState> &cards, const QString &heading,
              const QString &closing);
    // The rehearsal's place and size, and the caption under everything.
    void syncDemo(int step, QSizeF offset, bool expanded, const QString &caption);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    PermissionScene *m_permission;
    QWidget *m_permissionPage;
    DemoStage *m_demo;
    GuideLabel *m_caption;
    QStackedLayout *m_pages;
};

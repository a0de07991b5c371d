#pragma once

#include "guide/rehearsal/DemoToolbarState.h"

#include <QWidget>

#include <map>

class DemoControlButton;
class GuideLabel;
class QPushButton;

// The bottom bar of the rehearsal panel: the brand mark, then on step 7 the
// transcript button alone, else the decorative photo and grid glyphs around
// the eye, the listen group with its timer, and the history label.
class DemoToolbar : public QWidget {
    Q_OBJECT

public:
    explicit DemoToolbar(QWidget *parent = nullptr);

    DemoControlButton *control(DemoControl control) const { return m_controls.at(control); }
    void sync(const DemoToolbarState &state);

signals:
    void pressed(DemoControl control);
    void transcriptToggled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_full;
    QPushButton *m_transcript;
    std::map<DemoControl, DemoControlButton *> m_controls;
    GuideLabel *m_timer;
    GuideLabel *m_history;
};

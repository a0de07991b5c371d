#pragma once

#include "guide/setup/PermissionState.h"

#include <QAbstractButton>

class ActivitySpinner;
class GuideGlyph;
class GuideLabel;

// One setup card: symbol, title, detail and status, and at the trailing edge
// a spinner while its action runs, else a check when ready or an arrow. The
// whole rounded rectangle is the button.
class PermissionCard : public QAbstractButton {
    Q_OBJECT

public:
    PermissionCard(AudioSetupAction action, bool reduceMotion, QWidget *parent = nullptr);

    AudioSetupAction action() const { return m_action; }
    void sync(const PermissionCardState &state);
    const PermissionCardState &state() const { return m_state; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int inset = 18;
    static constexpr double radius = 15;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AudioSetupAction m_action;
    PermissionCardState m_state;
    GuideGlyph *m_symbol;
    GuideLabel *m_title;
    GuideLabel *m_detail;
    GuideLabel *m_status;
    ActivitySpinner *m_spinner;
    GuideGlyph *m_mark;
};

#pragma once

#include <QWidget>

class QTimer;

// A small turning arc, in the foreground colour, that says an action is
// running. Turns only while shown, and stands still when motion is reduced.
class ActivitySpinner : public QWidget {
    Q_OBJECT

public:
    ActivitySpinner(int side, bool reduceMotion, QWidget *parent = nullptr);

    void setReduceMotion(bool reduceMotion);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_angle = 0;
    bool m_reduceMotion;
};

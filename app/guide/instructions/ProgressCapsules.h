#pragma once

#include <QWidget>

// One capsule per step, 4 high and 4 apart: the current step's 14 wide in
// blue, the others 4 wide in white at 16 %. Read out as "2 / 10".
class ProgressCapsules : public QWidget {
    Q_OBJECT

public:
    ProgressCapsules(int count, QWidget *parent = nullptr);

    int current() const { return m_current; }
    void setCurrent(int index);
    // Where capsule `index` is drawn.
    QRect capsule(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    int m_current = 0;
};

#pragma once

#include <QAbstractButton>

// One segment of a segmented control: checkable, drawn on `raised` with the
// `accent` label while chosen, else as an outlined `secondary` label.
class SegmentButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SegmentButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    static constexpr int height = 30;
    static constexpr double radius = 7;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

#include <QWidget>

class QVariantAnimation;

// The smallest indeterminate progress indicator: an arc turning in the
// foreground colour while the widget is shown.
class MiniSpinner : public QWidget {
    Q_OBJECT

public:
    explicit MiniSpinner(QWidget *parent = nullptr);

    QSize sizeHint() const override { return { side, side }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int side = 12;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_turn;
    int m_angle = 0;
};

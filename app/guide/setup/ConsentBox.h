#pragma once

#include <QCheckBox>

// The guide's consent tick box, drawn for the guide's near-black ground: a
// rounded square outlined in white at 60 %, filled blue with a white tick
// when ticked, and the focus ring around it while it holds the keyboard.
class ConsentBox : public QCheckBox {
    Q_OBJECT

public:
    explicit ConsentBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int side = 18;
    static constexpr int margin = 3;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
};

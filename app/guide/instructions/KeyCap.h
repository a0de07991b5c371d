#pragma once

#include <QAbstractButton>

// A key of the keyboard drawn as a cap: the label in 19 px medium, 15 px
// inset left and right, at least 40 high, white at 12 % in a rounded
// rectangle of radius 10 outlined in white at 8 %. Always laid out left to
// right. As a button it is a movement key; as a plain cap it takes no clicks.
class KeyCap : public QAbstractButton {
    Q_OBJECT

public:
    explicit KeyCap(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int inset = 15;
    static constexpr int minimumHeight = 40;
    static constexpr double radius = 10;

protected:
    void paintEvent(QPaintEvent *event) override;
};

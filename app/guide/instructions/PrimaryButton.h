#pragma once

#include <QAbstractButton>

// The guide's Continue button: 48 high, a rounded rectangle of radius 14
// filled with a blue gradient while the step is ready and nearly clear
// while not, the label and a chevron centred. Disabled while not ready.
class PrimaryButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PrimaryButton(QWidget *parent = nullptr);

    bool ready() const { return isEnabled(); }
    void setReady(bool ready);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int height = 48;
    static constexpr double radius = 14;

protected:
    void paintEvent(QPaintEvent *event) override;
};

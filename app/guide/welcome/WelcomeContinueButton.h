#pragma once

#include <QAbstractButton>

// The welcome screen's Continue button: 46 high across its column, a blue
// gradient from the top-leading to the bottom-trailing corner in a rounded
// rectangle of radius 9 with a light outline and a soft shadow, the label
// and a chevron centred. Dimmed while disabled.
class WelcomeContinueButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit WelcomeContinueButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int height = 46;
    static constexpr double radius = 9;

protected:
    void paintEvent(QPaintEvent *event) override;
};

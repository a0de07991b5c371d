#pragma once

#include <QCheckBox>

// A check box whose box shows on the light scheme as on the dark: Fusion
// draws the box's edge from the window colour, faint on a card, so the edge
// is drawn again in the theme's control edge colour. Keyboard focus keeps
// Fusion's focus edge, and a disabled box stays faint.
class CheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit CheckBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

#include <QWidget>

// The row of dots around the replica on the sharing step: a rounded
// rectangle of radius 27, 3 wide dots of white at 26 %, one every 8.1.
// Never takes a click.
class DottedOutline : public QWidget {
    Q_OBJECT

public:
    explicit DottedOutline(QWidget *parent = nullptr);

    // How far it stands out beyond the replica on every side.
    static constexpr int margin = 9;

protected:
    void paintEvent(QPaintEvent *event) override;
};

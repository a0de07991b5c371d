#pragma once

#include <QAbstractButton>

// A square icon button of the panel drawn in the overlay control style. The
// label keeps the colour of the widget's palette text; the fill is the
// theme's text colour of the panel it sits in. A text label of several words
// wraps onto a second line where the row is too narrow for one, so a long
// translation is never cut.
class OverlayControlButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit OverlayControlButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

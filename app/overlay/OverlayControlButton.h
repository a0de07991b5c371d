#pragma once

#include <QAbstractButton>

// A square icon button of the panel drawn in the overlay control style. The
// label keeps the colour of the widget's palette text; the button's own
// fill follows the panel's scheme.
class OverlayControlButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit OverlayControlButton(QWidget *parent = nullptr);

    void setLightScheme(bool light);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
    bool m_light = false;
};

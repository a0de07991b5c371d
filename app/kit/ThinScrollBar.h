#pragma once

#include <QScrollBar>

// A slim vertical scroll bar without arrow buttons: only a rounded thumb in
// the text colour, faint at rest and stronger under the pointer or while
// dragged, on a clear track. Drawn where the style places the thumb, so the
// clicks and drags work as on any scroll bar.
class ThinScrollBar : public QScrollBar {
public:
    explicit ThinScrollBar(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    static constexpr int thickness = 8;
    static constexpr double restOpacity = 0.28;
    static constexpr double activeOpacity = 0.5;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

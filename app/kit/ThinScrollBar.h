#pragma once

#include <QScrollBar>

// A slim vertical scroll bar without arrow buttons: only a rounded thumb in
// the text colour, faint at rest and stronger under the pointer or while
// dragged, on a clear track. Drawn where the style places the thumb, so the
// clicks and drags work as on any scroll bar. A new range or value repaints
// where the thumb was and where it goes, nothing when it stays put: the bar
// lies over content, and in a translucent window each pixel it repaints
// repaints the content under it too.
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
    void sliderChange(SliderChange change) override;

private:
    // Where the style places the thumb, and where it was last drawn.
    QRect thumbRect() const;

    bool m_hovered = false;
    QRect m_drawnThumb;
};

#pragma once

#include <QWidget>

// The brand symbol as a widget: a solid disc in the foreground colour with
// the hook left transparent, square, centred in whatever size it is given.
class TesraSymbol : public QWidget {
    Q_OBJECT

public:
    explicit TesraSymbol(QWidget *parent = nullptr);

    // Fills the symbol fitted into `rect` in `color` and clips it to the
    // circle of the largest centred square, which hides the bar's outer end.
    static void paint(QPainter &painter, const QRectF &rect, const QColor &color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

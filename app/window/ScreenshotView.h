#pragma once

#include <QImage>
#include <QWidget>

// The held screenshot, scaled to fit with its aspect kept: as wide as the
// card allows and at most 280 px tall, clipped to a rounded rectangle.
class ScreenshotView : public QWidget {
    Q_OBJECT

public:
    explicit ScreenshotView(QWidget *parent = nullptr);

    // Decodes `png` when it differs from the one shown; false when it is not
    // a readable image, which then shows nothing.
    bool showPng(const QByteArray &png);
    const QImage &image() const { return m_image; }
    // Where the image is drawn in a view `width` wide.
    QSize drawnSize(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    static constexpr int maximumHeight = 280;
    static constexpr double radius = 10;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray m_png;
    QImage m_image;
};

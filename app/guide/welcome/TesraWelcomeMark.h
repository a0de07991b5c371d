#pragma once

#include "kit/BrandAsset.h"

#include <QColor>
#include <QImage>

// The brand symbol as the welcome screen shows it: the mark alone, without
// the name, sized by whoever places it and hidden from screen readers.
class TesraWelcomeMark : public BrandAsset {
public:
    explicit TesraWelcomeMark(QWidget *parent = nullptr) : BrandAsset(false, parent) { }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Drawn once for each size, colour and scale: in the mock's toolbar the
    // mark stands over the looping clips and moves with the spring, which
    // repaint it many times a second.
    QImage m_picture;
    QColor m_pictureColor;
};

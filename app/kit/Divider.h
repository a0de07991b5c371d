#pragma once

#include "kit/Theme.h"

#include <QColor>
#include <QWidget>

#include <functional>

// A one-pixel line: across the layout when horizontal, down it when
// vertical, in a colour taken from the theme each time it is painted, so it
// follows a change of scheme.
class Divider : public QWidget {
public:
    using Colour = std::function<QColor(const Theme &)>;

    Divider(Qt::Orientation orientation, Colour colour, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Colour m_colour;
};

#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>

// The soft shadow a rounded card casts on what lies behind it, as a widget of
// its own standing under the card. The blur is drawn once, for the smallest
// card that keeps its four rounded corners apart; the shadow of a card of any
// larger size is put together from it: its corners as they are, its edges and
// middle, which along a straight edge do not change, repeated. A card that
// moves, grows or shows video beneath it costs no blur, and its repaints are
// a plain copy.
class DropShadow : public QWidget {
    Q_OBJECT

public:
    struct Look {
        double opacity = 0;
        // How far the shadow softens, inwards and outwards of the card's edge.
        double radius = 0;
        double offsetY = 0;
        double corner = 0;
        // The card is opaque within its rounding but for its outermost
        // pixels: the shadow under it never shows, and a clip playing in the
        // card repaints none of it.
        bool opaqueCard = false;
    };

    DropShadow(Look look, QWidget *parent = nullptr);

    // Stands under a card placed at `card` in the parent's coordinates.
    void follow(const QRect &card);

    // How many times the blur has been drawn: once for the look, and once for
    // each size of a card too small to hold the corners apart.
    int drawCount() const { return m_drawCount; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage drawShadow(QSize card);
    // How far from the card's edge the rounding of a corner reaches.
    int cornerReach() const;
    int margin() const;
    bool stretched() const;

    const Look m_look;
    QSize m_card;
    // The shadow of the smallest card whose corners stand apart, one pixel of
    // straight edge between them.
    QImage m_corners;
    // Stretched from the corners for a card at least as large as the one it
    // follows: a smaller card's shadow is the same picture with some of its
    // middle rows and columns, all alike, left out.
    QImage m_stretched;
    // The shadow of a card too small to hold its corners apart, drawn for its
    // size.
    QImage m_small;
    // Where an opaque card hides the shadow, in the shadow's coordinates.
    QRegion m_hidden;
    int m_drawCount = 0;
};

#pragma once

#include <QPixmap>
#include <QWidget>

// The soft shadow a rounded card casts on what lies behind it, as a widget of
// its own standing under the card. It is drawn once for each size of the card
// and then only copied, so a card that moves or shows video costs no blur.
class DropShadow : public QWidget {
    Q_OBJECT

public:
    struct Look {
        double opacity = 0;
        // How far the shadow softens, inwards and outwards of the card's edge.
        double radius = 0;
        double offsetY = 0;
        double corner = 0;
    };

    DropShadow(Look look, QWidget *parent = nullptr);

    // Stands under a card placed at `card` in the parent's coordinates.
    void follow(const QRect &card);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap render(QSize card) const;

    const Look m_look;
    QSize m_card;
    QPixmap m_picture;
};

#pragma once

#include <QWidget>

#include <functional>

class QImage;

// A part of a card where the card is opaque, as a child of the card that
// shows the card's own picture there and says it is opaque. Qt knows a widget
// opaque only whole, and a card with rounded corners is not: told of its
// opaque parts, it no longer repaints the card, nor anything beneath it, where
// a clip playing under the card changes. Clicks and screen readers pass
// through to the card.
class OpaquePatch : public QWidget {
public:
    // `picture` gives the card's picture of its whole, drawn when needed.
    OpaquePatch(std::function<const QImage &()> picture, QWidget *card);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<const QImage &()> m_picture;
};

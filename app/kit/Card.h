#pragma once

#include <QWidget>

class QVBoxLayout;

// The rounded container of the main window's cards: children stacked 14 px
// apart and aligned to the leading edge, 20 px padding, the full width
// offered and the height of its content, on `surface` with a 1 px `border`
// outline at 60 % (radius 16).
class Card : public QWidget {
    Q_OBJECT

public:
    explicit Card(QWidget *parent = nullptr);

    // Adds a child. A child that expands horizontally takes the card's whole
    // inner width; any other keeps its own width at the leading edge.
    void addWidget(QWidget *child);
    // For rows, stretches and nested layouts the card does not place itself.
    QVBoxLayout *contentLayout() const { return m_layout; }

    static constexpr int spacing = 14;
    static constexpr int padding = 20;
    static constexpr double radius = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
};

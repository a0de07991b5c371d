#pragma once

#include "kit/ThemedLabel.h"

#include <QWidget>

class QVBoxLayout;

// A rounded rectangle of radius 8 filled with a theme colour behind its
// content, with the same padding on every side.
class RoundedBox : public QWidget {
    Q_OBJECT

public:
    enum class Fill { background, raised };

    RoundedBox(Fill fill, int padding, int spacing, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_layout; }

    static constexpr double radius = 8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Fill m_fill;
    QVBoxLayout *m_layout;
};

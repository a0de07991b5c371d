#pragma once

#include "kit/ThemedLabel.h"

#include <QAbstractButton>

// A plain button: its label only, in a theme colour, without frame or fill.
class TextButton : public QAbstractButton {
    Q_OBJECT

public:
    TextButton(ThemedLabel::Role role, int pixelSize, QWidget *parent = nullptr);

    ThemedLabel::Role role() const { return m_role; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    ThemedLabel::Role m_role;
    int m_pixelSize;
};

#pragma once

#include <QWidget>

// The status line's 5 × 5 dot, in the tint or the secondary colour.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    explicit StatusDot(QWidget *parent = nullptr);

    bool accent() const { return m_accent; }
    void setAccent(bool accent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_accent = false;
};

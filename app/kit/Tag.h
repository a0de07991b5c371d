#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

// A small capsule label: 11 px medium text, 9 px on each side and 5 px above
// and below, filled with its colour at 10 % and outlined at 22 %. Without a
// colour of its own it takes the theme's accent. The text is shown as given.
class Tag : public QWidget {
    Q_OBJECT

public:
    explicit Tag(QString text, std::optional<QColor> color = std::nullopt,
                 QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(QString text);
    // The colour drawn: its own, or the accent of the current theme.
    QColor color() const;
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    std::optional<QColor> m_color;
};

#pragma once

#include <QColor>
#include <QWidget>

// A symbol drawn by the kit in a square, in one colour. Decorative: the
// control it belongs to carries the name.
class GuideGlyph : public QWidget {
    Q_OBJECT

public:
    GuideGlyph(QString name, int side, QColor color, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    void setName(QString name);
    void setColor(QColor color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QColor m_color;
};

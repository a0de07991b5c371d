#pragma once

#include <QString>
#include <QWidget>

// The icon cell of the panel's buttons: 22 x 22. The kit's outlines fill the
// whole cell; any other symbol is scaled into the 18 x 18 box centred in it.
// Decorative: hidden from screen readers, the button carries the label.
class OverlayIcon : public QWidget {
    Q_OBJECT

public:
    explicit OverlayIcon(QString name, QWidget *parent = nullptr);

    // Draws the cell for `name` into the 22 x 22 square `cell`.
    static void paint(QPainter &painter, const QString &name, const QRectF &cell,
                      const QColor &color, Qt::LayoutDirection direction);

    QString name() const { return m_name; }
    void setName(QString name);

    QSize sizeHint() const override { return { cellSide, cellSide }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int cellSide = 22;
    static constexpr int symbolSide = 18;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};

#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>

// The clear layer over the composer on the move step. A press becomes a
// drag once the pointer has travelled 5 from where it went down; from then
// on it reports the whole travel since the press. A press that never got
// that far is no drag and reports nothing.
class DemoDragSurface : public QWidget {
    Q_OBJECT

public:
    explicit DemoDragSurface(QWidget *parent = nullptr);

    static constexpr double threshold = 5;

signals:
    void dragChanged(QSizeF travel);
    void dragEnded(QSizeF travel);
    // The drag stopped without an end: the surface went away under it.
    void dragCancelled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QSizeF travel(const QMouseEvent *event) const;

    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_origin;
};

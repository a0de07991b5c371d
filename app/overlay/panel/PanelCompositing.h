#pragma once

#include <QObject>
#include <QTimer>

#include <optional>

class OverlayView;
class QWidget;

// Follows whether a compositor runs while the panel shows. Without one the
// panel's see-through pixels would show black: the view then paints its
// glass opaque and the window is cut to its rounded shape, so no black
// corners stand out. A compositor that starts or stops is noticed within
// `pollInterval`: asking the X server who owns its selection is one cheap
// round trip.
class PanelCompositing : public QObject {
    Q_OBJECT

public:
    PanelCompositing(QWidget &panel, OverlayView &view);

    static constexpr int pollInterval = 2000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void check();
    void applyShape();

    QWidget &m_panel;
    OverlayView &m_view;
    QTimer m_poll;
    std::optional<bool> m_composited;
};

#pragma once

#include <QSizeF>
#include <QWidget>

class CallScene;
class DemoReplica;
class DottedOutline;
class DropShadow;
class GridBackground;
class QVariantAnimation;

// The rehearsal on the stage: the replica panel above the space of the
// example call, the two centred together. The replica is drawn shifted by
// its offset without moving the call; on the sharing step a dotted outline
// follows it. When the replica's middle page opens or closes, the column
// eases to its new layout over 0.24 s, or at once when motion is reduced.
class DemoStage : public QWidget {
    Q_OBJECT

public:
    DemoStage(bool reduceMotion, QWidget *parent = nullptr);

    DemoReplica *replica() const { return m_replica; }
    CallScene *call() const { return m_call; }
    // `offset` is the replica's resting offset plus the drag under way.
    void sync(int step, QSizeF offset, bool expanded);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setExpansion(double expansion);
    void place();

    const bool m_reduceMotion;
    GridBackground *m_grid;
    DemoReplica *m_replica;
    // Where the example call stands.
    CallScene *m_call;
    DropShadow *m_callShadow;
    DropShadow *m_replicaShadow;
    DottedOutline *m_outline;
    // Runs the expansion from where it stands to 0 or 1.
    QVariantAnimation *m_expanding;
    QSizeF m_offset;
    bool m_synced = false;
    bool m_expanded = false;
    double m_expansion = 0;
};

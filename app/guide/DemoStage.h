#pragma once

#include <QSizeF>
#include <QWidget>

class CallScene;
class DemoReplica;
class DottedOutline;
class GridBackground;

// The rehearsal on the stage: the replica panel above the space of the
// example call, the two centred together. The replica is drawn shifted by
// its offset without moving the call; on the sharing step a dotted outline
// follows it.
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
    void place();

    GridBackground *m_grid;
    DemoReplica *m_replica;
    // Where the example call stands.
    CallScene *m_call;
    DottedOutline *m_outline;
    QSizeF m_offset;
    bool m_expanded = false;
};

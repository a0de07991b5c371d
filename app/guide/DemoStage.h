#pragma once

#include <QSizeF>
#include <QWidget>

class DemoReplica;
class DottedOutline;

// The rehearsal on the stage: the replica panel above the space of the
// example call, the two centred together. The replica is drawn shifted by
// its offset without moving the call; on the sharing step a dotted outline
// follows it.
class DemoStage : public QWidget {
    Q_OBJECT

public:
    explicit DemoStage(QWidget *parent = nullptr);

    DemoReplica *replica() const { return m_replica; }
    QWidget *call() const { return m_call; }
    // `offset` is the replica's resting offset plus the drag under way.
    void sync(int step, QSizeF offset, bool expanded);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    DemoReplica *m_replica;
    // Where the example call stands.
    QWidget *m_call;
    DottedOutline *m_outline;
    QSizeF m_offset;
    bool m_expanded = false;
};

#pragma once

#include <QWidget>

class DemoToolbar;
class QVBoxLayout;

// The rehearsal's stand-in for the assistant panel: its sections stacked
// without spacing, clipped to a rounded rectangle of radius 20 with a faint
// white edge. The toolbar is its last section.
class DemoReplica : public QWidget {
    Q_OBJECT

public:
    explicit DemoReplica(QWidget *parent = nullptr);

    DemoToolbar *toolbar() const { return m_toolbar; }

    static constexpr double radius = 20;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_sections;
    DemoToolbar *m_toolbar;
    // The faint edge, drawn over the sections.
    QWidget *m_edge;
};

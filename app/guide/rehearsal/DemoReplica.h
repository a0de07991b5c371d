#pragma once

#include "guide/GuideFields.h"
#include "guide/GuideTexts.h"
#include "guide/rehearsal/DemoComposerState.h"

#include <QWidget>

class DemoAnswerPage;
class DemoComposer;
class DemoToolbar;
class QVBoxLayout;

// The rehearsal's stand-in for the assistant panel: its sections stacked
// without spacing, clipped to a rounded rectangle of radius 20 with a faint
// white edge. The composer on top, the answer page while the guide opens it,
// the toolbar last.
class DemoReplica : public QWidget {
    Q_OBJECT

public:
    explicit DemoReplica(QWidget *parent = nullptr);

    DemoComposer *composer() const { return m_composer; }
    DemoAnswerPage *answerPage() const { return m_answerPage; }
    DemoToolbar *toolbar() const { return m_toolbar; }

    // The composer and the middle page's content; the page is shown while
    // `expanded` or while it is still closing.
    void sync(const DemoComposerState &composer, const GuideFields &fields, int step, bool expanded,
              const Translate &t);
    // How far the middle page is open, from 0 to 1: the page keeps its full
    // height and is uncovered from its top.
    void setExpansion(double expansion);

    static constexpr double radius = 20;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage();

    QVBoxLayout *m_sections;
    DemoComposer *m_composer;
    // Holds the answer page and shows as much of it as is open.
    QWidget *m_pageWindow;
    DemoAnswerPage *m_answerPage;
    DemoToolbar *m_toolbar;
    // The faint edge, drawn over the sections.
    QWidget *m_edge;
    bool m_expanded = false;
    double m_expansion = 0;
};

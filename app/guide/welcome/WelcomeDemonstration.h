#pragma once

#include "guide/GuideTexts.h"

#include <QWidget>

class CallScene;
class DropShadow;
class GridBackground;
class GuideLabel;
class GuideParagraph;
class QVariantAnimation;
class WelcomeAssistantMock;

// The welcome screen's trailing side: the welcome grid, the example call,
// the mock panel floating over the call's upper part and a two-line caption
// near the bottom, all placed by DemoGeometry and clipped to the region.
// Records and sends nothing. The mock changes state on the welcome spring,
// or at once when motion is reduced.
class WelcomeDemonstration : public QWidget {
    Q_OBJECT

public:
    WelcomeDemonstration(QString mediaFolder, bool reduceMotion, QWidget *parent = nullptr);

    WelcomeAssistantMock *mock() const { return m_mock; }
    CallScene *call() const { return m_call; }

    void sync(bool showingAnswer, const Translate &t);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setProgress(double progress);
    void place();
    // The mock and its shadow alone: all that moves while the mock changes.
    void placeMock();
    // A box of w x h centred across the region, its middle at `centreY`.
    QRect centred(double w, double h, double centreY) const;

    const bool m_reduceMotion;
    GridBackground *m_grid;
    CallScene *m_call;
    DropShadow *m_callShadow;
    GuideParagraph *m_tagline;
    GuideLabel *m_note;
    WelcomeAssistantMock *m_mock;
    DropShadow *m_mockShadow;
    // Carries the mock's progress from where it stands to its new state.
    QVariantAnimation *m_changing;
    // Until the first sync after it comes into view, the mock takes its
    // state at once.
    bool m_synced = false;
};

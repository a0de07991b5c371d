#pragma once

#include <QWidget>

class AppModel;
class GuideController;
class GuideStage;
class InstructionColumn;
class QScrollArea;
class QStackedLayout;
class WelcomeScreen;

// The guide as the main window shows it: the welcome screen on step 0, else
// the instruction column (40 % of the width), a thin divider and the stage.
// Always dark. Follows the model and the guide's own state in place.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingView(AppModel &model, QWidget *parent = nullptr);
    OnboardingView(AppModel &model, bool reduceMotion, QWidget *parent = nullptr);
    ~OnboardingView() override;

    GuideController &controller() const { return *m_controller; }
    InstructionColumn *column() const { return m_column; }
    GuideStage *stage() const { return m_stage; }
    WelcomeScreen *welcome() const { return m_welcome; }

    void sync();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildGuide();
    void placeColumn();

    AppModel &m_model;
    GuideController *m_controller;
    QStackedLayout *m_faces;
    WelcomeScreen *m_welcome;
    QWidget *m_guide;
    QScrollArea *m_scroll;
    InstructionColumn *m_column;
    GuideStage *m_stage;
};

#pragma once

#include <QWidget>

#include <optional>

class AppModel;
class GuideLabel;
class QBoxLayout;
class GuideParagraph;
class QPushButton;
class WelcomeContinueButton;
class WelcomeDemonstration;
class WelcomeLoop;
class WelcomeTitle;

// The guide's step 0: on the leading side the introduction column (40 % of
// the width) with Continue and the sign-in's state, a thin divider, and on
// the trailing side the demonstration region. Shows the sign-in service as
// it is, whoever started the sign-in, and begins the welcome sign-in once
// when an account arrives while the guide is on this step.
class WelcomeScreen : public QWidget {
    Q_OBJECT

public:
    WelcomeScreen(AppModel &model, bool reduceMotion, QWidget *parent = nullptr);

    WelcomeLoop &loop() const { return *m_loop; }
    WelcomeDemonstration *demonstration() const { return m_demonstration; }

    void sync();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildFooter(QWidget *parent);
    void accountStateChanged();
    void arrangeFeatures();
    void syncDemonstration();

    AppModel &m_model;
    const bool m_reduceMotion;
    WelcomeLoop *m_loop;
    std::optional<QString> m_account;
    QWidget *m_introduction = nullptr;
    WelcomeDemonstration *m_demonstration = nullptr;
    WelcomeTitle *m_title = nullptr;
    GuideLabel *m_subtitle = nullptr;
    WelcomeContinueButton *m_continue = nullptr;
    GuideLabel *m_waiting = nullptr;
    QPushButton *m_cancel = nullptr;
    GuideLabel *m_notice = nullptr;
    GuideParagraph *m_tagline = nullptr;
    QBoxLayout *m_features = nullptr;
    GuideLabel *m_liveAnswers = nullptr;
    GuideLabel *m_multilingual = nullptr;
    GuideLabel *m_language = nullptr;
};

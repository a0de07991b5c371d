#pragma once

#include "CandidateProfile.h"

#include <QWidget>

#include <functional>

class ActionButton;
class AppModel;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class ProfileEditor;
class SymbolTitle;
class TextButton;
class ThemedLabel;

// The first page: what the assistant should know (role, job description,
// experience) and the session's mode, sources, consent and controls. Every
// field writes the model at once; the page keeps nothing of its own.
class PreparePage : public QWidget {
    Q_OBJECT

public:
    explicit PreparePage(AppModel &model, QWidget *parent = nullptr);

public slots:
    void sync();

private:
    QWidget *buildHero();
    QWidget *buildSceneCard();
    QWidget *buildSessionCard();
    void syncTexts();
    void editProfile(const std::function<void(CandidateProfile &)> &change);

    AppModel &m_model;
    ThemedLabel *m_heroTitle;
    ThemedLabel *m_heroSubtitle;
    SymbolTitle *m_sceneTitle;
    QLineEdit *m_role;
    ThemedLabel *m_jobCaption;
    ProfileEditor *m_job;
    ThemedLabel *m_experienceCaption;
    TextButton *m_import;
    ProfileEditor *m_experience;
    ThemedLabel *m_note;
    ActionButton *m_save;
    TextButton *m_delete;
    ThemedLabel *m_sessionTitle;
    QButtonGroup *m_modes;
    ThemedLabel *m_modeExplanation;
    QCheckBox *m_microphone;
    QCheckBox *m_systemAudio;
    ActionButton *m_source;
    QCheckBox *m_consent;
};

#pragma once

#include <QWidget>

class ActionButton;
class AppModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class Tag;
class ThemedLabel;

// The Account page: appearance and language, the browser sign-in card with
// the backend origin, the taskbar presence and the guide's replay, and the
// note on connections this build does not offer. Reads the model and its
// sign-in service and keeps nothing of its own.
class AccountPage : public QWidget {
    Q_OBJECT

public:
    explicit AccountPage(AppModel &model, QWidget *parent = nullptr);
    ~AccountPage() override;

    static constexpr int appearanceWidth = 220;

signals:
    // "Replay tutorial" was pressed.
    void replayTutorialRequested();

public slots:
    void sync();

private:
    QWidget *buildPreferences();
    QWidget *buildSignInCard();
    QWidget *buildConnectionsCard();
    void syncTexts();

    AppModel &m_model;
    QLabel *m_appearanceLabel;
    QComboBox *m_appearance;
    ThemedLabel *m_title;
    ThemedLabel *m_signInTitle;
    ThemedLabel *m_signInText;
    QLineEdit *m_origin;
    Tag *m_accountTag;
    ActionButton *m_signOut;
    ActionButton *m_signIn;
    ThemedLabel *m_message;
    ThemedLabel *m_privacy;
    QCheckBox *m_taskbar;
    // Where the taskbar entry differs here: exclusion leaves it alone, and a
    // desktop without a tray keeps it.
    ThemedLabel *m_taskbarNote;
    ActionButton *m_replay;
    ThemedLabel *m_connectionsTitle;
    ThemedLabel *m_connectionsText;
};
